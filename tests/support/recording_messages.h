// A message box that keeps every message it is shown, for the tests and benchmarks that check
// what an engine or a command reported.
#pragma once

#include <string>
#include <vector>

#include "model/platform.h"

namespace quelm {

class RecordingMessages : public MessageBox {
  public:
    void Show(const std::string& text) override { shown.push_back(text); }
    std::vector<std::string> shown;
};

}  // namespace quelm
