#pragma once
// A private folder under the test framework's temporary folder, removed with its content.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct TempDir {
  std::string path;
  explicit TempDir(const std::string& prefix = "zk") {
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / (prefix + "XXXXXX")).string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
};
