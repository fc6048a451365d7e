// The machine of a benchmark that drives the driver's own code: a system root of its own
// under the host's temporary folder, removed at the end, and a printer that takes every
// write and keeps nothing.
#pragma once

#include <standin/engine.h>
#include <standin/system.h>

#include <unistd.h>
#include <filesystem>
#include <string>

struct NullPrinterMachine {
  explicit NullPrinterMachine(const std::string& name) {
    root = (std::filesystem::temp_directory_path() / ("zbqrn4-bench-" + name + "-" + std::to_string(getpid())))
               .string();
    standin::UseSystemRoot(root);
    standin::engine::UseNullPrinter(true);
  }
  ~NullPrinterMachine() {
    standin::engine::UseNullPrinter(false);
    std::filesystem::remove_all(root);
  }
  std::string root;
};
