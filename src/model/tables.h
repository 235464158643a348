// Fixed-size tables indexed like the model: 0..Hi inclusive, index 0 present but unused.
//
// Every access is bounds-checked and raises RunError("Subscript out of range"), so an
// index beyond a table fails the way the program reports failures, never silently.
#pragma once

#include <array>
#include <cstddef>

#include "model/run_error.h"

namespace quelm {

template <typename T, int Hi>
class Table1 {
  public:
    static constexpr int kUpper = Hi;

    T& operator()(int i) { return cells_[Index(i)]; }
    const T& operator()(int i) const { return cells_[Index(i)]; }
    T& operator[](int i) { return cells_[Index(i)]; }
    const T& operator[](int i) const { return cells_[Index(i)]; }

    void Fill(const T& value) { cells_.fill(value); }
    T* data() { return cells_.data(); }
    const T* data() const { return cells_.data(); }
    bool operator==(const Table1&) const = default;

  private:
    static std::size_t Index(int i) {
        if (i < 0 || i > Hi) throw RunError(failure::kSubscript);
        return static_cast<std::size_t>(i);
    }
    std::array<T, Hi + 1> cells_{};
};

// Two dimensions, 0..Rows by 0..Cols. Stored column by column, because the engines walk one
// curve (a column) over all its points.
template <typename T, int Rows, int Cols>
class Table2 {
  public:
    static constexpr int kRows = Rows;
    static constexpr int kCols = Cols;

    T& operator()(int i, int j) { return cells_[Index(i, j)]; }
    const T& operator()(int i, int j) const { return cells_[Index(i, j)]; }

    // Pointer to cell (0, j): the points of column j follow contiguously.
    T* Column(int j) { return &cells_[Index(0, j)]; }
    const T* Column(int j) const { return &cells_[Index(0, j)]; }

    void Fill(const T& value) { cells_.fill(value); }
    bool operator==(const Table2&) const = default;

  private:
    static std::size_t Index(int i, int j) {
        if (i < 0 || i > Rows || j < 0 || j > Cols) throw RunError(failure::kSubscript);
        return static_cast<std::size_t>(j) * (Rows + 1) + static_cast<std::size_t>(i);
    }
    std::array<T, static_cast<std::size_t>(Rows + 1) * (Cols + 1)> cells_{};
};

}  // namespace quelm
