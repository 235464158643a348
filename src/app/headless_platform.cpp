#include "app/headless_platform.h"

#include <chrono>
#include <ctime>

namespace quelm {

std::string ScriptedFileDialog::OpenFileName(const std::string& filter) {
    filters.push_back(filter);
    if (names.empty()) return {};
    std::string name = names.front();
    names.pop_front();
    return name;
}

std::string ScriptedFileDialog::SaveFileName(const std::string& filter) {
    return OpenFileName(filter);
}

double SystemClock::SecondsSinceMidnight() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    double fraction =
        static_cast<double>(duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000) /
        1e6;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace quelm
