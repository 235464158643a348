// SHA-256 of a byte string (FIPS 180-4, Secure Hash Standard, NIST 2015, 6.2), for the
// provenance of a fit: the data file it was fitted to, named by its digest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quelm {

class Sha256 {
  public:
    Sha256();
    void Update(std::string_view bytes);
    // The digest of everything given; the object is spent afterwards.
    std::array<std::uint8_t, 32> Finish();

  private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> h_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;  // bytes
};

// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(std::string_view bytes);

}  // namespace quelm
