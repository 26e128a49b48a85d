// A fresh directory per test for the file comparison tests, removed with everything in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "LVRUTLCommon/platform/ZURUnicodeString.h"

namespace lvrutltest {

class ScratchDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "LVRUTLFilesTest-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // The path of name in the directory, after writing bytes to it.
    ZURUnicodeString Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / name, std::ios::binary) << bytes;
        return PathOf(name);
    }
    ZURUnicodeString PathOf(const std::string& name) const {
        return ZURUnicodeString((root_ / name).string().c_str());
    }

    std::filesystem::path root_;
};

}  // namespace lvrutltest
