/*
 * Ties a scratch directory to the lifetime of one object, which builds paths inside it and reads
 * and writes whole files there in binary, so line ends stay as given.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

// A fresh directory for one test, removed afterwards.
struct TempDir {
  std::filesystem::path Path;
  TempDir() {
    std::random_device random;
    // create_directory returns false when the name already exists, so the loop draws another.
    do {
      Path = std::filesystem::temp_directory_path() /
             ("telefonszamla-" + std::to_string(random()) + std::to_string(random()));
    } while (!std::filesystem::create_directory(Path));
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload does not throw, as a destructor must not.
    std::filesystem::remove_all(Path, ignored);
  }
  std::string File(const std::string& name) const { return (Path / name).string(); }
  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(File(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(File(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};
