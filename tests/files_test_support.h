// Scripted platform services and a scratch folder for the file tests.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "model/platform.h"

namespace quelm::testing {

// Answers each file dialog with the next scripted name ("" for a cancel).
class ScriptedFileDialog : public FileDialog {
  public:
    std::deque<std::string> answers;
    std::vector<std::string> filters;

    std::string OpenFileName(const std::string& filter) override { return Next(filter); }
    std::string SaveFileName(const std::string& filter) override { return Next(filter); }

  private:
    std::string Next(const std::string& filter) {
        filters.push_back(filter);
        if (answers.empty()) return "";
        std::string name = answers.front();
        answers.pop_front();
        return name;
    }
};

class RecordingMessageBox : public MessageBox {
  public:
    std::vector<std::string> texts;
    void Show(const std::string& text) override { texts.push_back(text); }
};

// A fresh folder per test, removed afterwards.
class ScratchFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        folder_ = std::filesystem::temp_directory_path() /
                  ("quelm-files-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }

    void WriteText(const std::string& name, const std::string& content) const {
        std::ofstream out(PathOf(name), std::ios::binary);
        out << content;
    }
    std::string ReadText(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::filesystem::path folder_;
};

}  // namespace quelm::testing
