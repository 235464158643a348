// Small EC-Lab .mpr and PalmSens .pssession files written from the formats' descriptions
// (files/native_files.h), for the tests of their readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace quelm::testing {

struct NativePoint {
    double t, e, i;  // s, V, A as the instrument writes it (anodic positive)
};

inline void PutU16(std::string& b, std::uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
}
inline void PutU32(std::string& b, std::uint32_t v) {
    PutU16(b, static_cast<std::uint16_t>(v & 0xFFFF));
    PutU16(b, static_cast<std::uint16_t>(v >> 16));
}
inline void PutF32(std::string& b, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    PutU32(b, u);
}
inline void PutF64(std::string& b, double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    PutU32(b, static_cast<std::uint32_t>(u));
    PutU32(b, static_cast<std::uint32_t>(u >> 32));
}
inline std::string Padded(const std::string& s, std::size_t n) {
    std::string out = s.substr(0, n);
    out.resize(n, ' ');
    return out;
}

// One module: "MODULE", the names, the header of the older or the 11.50 layout, its bytes.
inline std::string MprModuleBytes(const std::string& shortName, const std::string& longName,
                                  std::uint32_t version, const std::string& data, bool layout1150,
                                  std::uint32_t declaredLength = 0xFFFFFFFFu) {
    std::string b = "MODULE" + Padded(shortName, 10) + Padded(longName, 25);
    const std::uint32_t length =
        declaredLength == 0xFFFFFFFFu ? static_cast<std::uint32_t>(data.size()) : declaredLength;
    if (layout1150) {
        PutU32(b, 0xFFFFFFFFu);
        PutU32(b, length);
        PutU32(b, version);
        PutU32(b, 0);
    } else {
        PutU32(b, length);
        PutU32(b, version);
    }
    b += "12/18/26";
    return b + data;
}

struct MprOptions {
    bool layout1150 = false;
    std::uint32_t dataVersion = 3;
    std::uint8_t technique = 0x18;        // CV
    std::uint16_t currentId = 76;         // <I>/mA, f32
    std::vector<std::uint16_t> extraIds;  // written as f32 zeros after the others
};

// A cyclic voltammogram as EC-Lab records it: flags (mode, ox/red), time/s (f64), Ewe/V
// (f32), the current in mA (f32 or f64 by its identifier), cycle number (f64).
inline std::string MprFile(const std::vector<NativePoint>& d, const MprOptions& o = {}) {
    std::string file = "BIO-LOGIC MODULAR FILE\x1a" + std::string(25, ' ') + std::string(4, '\0');
    std::string settings(1, static_cast<char>(o.technique));
    settings += std::string(40, '\0');
    file += MprModuleBytes("VMP Set", "VMP settings", 0, settings, o.layout1150);
    std::vector<std::uint16_t> ids = {1, 2, 4, 6, o.currentId, 24};
    ids.insert(ids.end(), o.extraIds.begin(), o.extraIds.end());
    std::string data;
    PutU32(data, static_cast<std::uint32_t>(d.size()));
    data += static_cast<char>(ids.size());
    for (std::uint16_t id : ids) PutU16(data, id);
    data.resize(o.dataVersion == 2 ? 0x195 : 0x196, '\0');
    for (const NativePoint& p : d) {
        const bool oxidation = p.i > 0;
        data += static_cast<char>(0x02 | (oxidation ? 0x04 : 0));  // mode 2 (CV), ox/red
        PutF64(data, p.t);
        PutF32(data, static_cast<float>(p.e));
        if (o.currentId == 11)
            PutF64(data, p.i * 1e3);
        else
            PutF32(data, static_cast<float>(p.i * 1e3));
        PutF64(data, 1.0);
        for (std::size_t k = 0; k < o.extraIds.size(); ++k) PutF32(data, 0.0f);
    }
    file += MprModuleBytes("VMP data", "VMP data", o.dataVersion, data, o.layout1150);
    file += MprModuleBytes("VMP LOG", "VMP LOG", 0, std::string(20, 'x'), o.layout1150);
    return file;
}

// UTF-16LE with its byte-order mark, as PSTrace writes a session.
inline std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

inline std::string PsNumber(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.9g", v);
    return b;
}

// A session of one measurement: the method's lines, time, potentials and currents in µA; the
// software's stray character after the object.
inline std::string PsSession(const std::vector<NativePoint>& d, const std::string& method,
                             const char* currentUnit = "PalmSens.Units.MicroAmpere",
                             double currentScale = 1e6) {
    std::string values;
    auto array = [&](const char* type, const char* unit, const char* s, const char* q, auto value) {
        std::string a = std::string("{\"Type\":\"") + type +
                        "\",\"ArrayType\":1,\"Description\":\"" + q + "\",\"Unit\":{\"Type\":\"" +
                        unit + "\",\"S\":\"" + s + "\",\"Q\":\"" + q +
                        "\",\"A\":\"x\"},\"DataValues\":[";
        for (std::size_t k = 0; k < d.size(); ++k)
            a += std::string(k ? "," : "") + "{\"V\":" + PsNumber(value(d[k])) + "}";
        return a + "]}";
    };
    values += array("PalmSens.Data.DataArrayTime", "PalmSens.Units.Time", "s", "Time",
                    [](const NativePoint& p) { return p.t; });
    values += "," + array("PalmSens.Data.DataArrayPotentials", "PalmSens.Units.Volt", "V",
                          "Potential", [](const NativePoint& p) { return p.e; });
    values += "," + array("PalmSens.Data.DataArrayCurrents", currentUnit, "A", "Current",
                          [&](const NativePoint& p) { return p.i * currentScale; });
    std::string escaped;
    for (char c : method) escaped += c == '\n' ? std::string("\\r\\n") : std::string(1, c);
    const std::string json =
        "{\"Type\":\"PalmSens.DataFiles.SessionFile\",\"CoreVersion\":\"5.9\","
        "\"Measurements\":[{\"Title\":\"CV 1\",\"TimeStamp\":0,\"Method\":\"" +
        escaped + "\",\"DataSet\":{\"Type\":\"PalmSens.Data.DataSetCommon\",\"Values\":[" + values +
        "]},\"Curves\":[]}]}";
    return Utf16(json + "\xFF");
}

inline const char* kPsCvMethod =
    "#method\nMETHOD_ID=cv\nE_BEGIN=0.4\nE_VTX1=-0.4\nE_VTX2=0.4\nE_STEP=0.01\nSCANRATE=0.1\n"
    "N_SCANS=1\n";

}  // namespace quelm::testing
