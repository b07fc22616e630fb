#pragma once
// Where files go on Linux: a DOS-style path ("C:\RA\SURVEY.SVY", or a bare
// name for the current directory) mapped to a host path. Every file the
// program opens by a configured prefix goes through here.

#include <string>
#include <string_view>

struct HostPath {
  std::string path;   // the host path, when error is empty
  std::string error;  // why the DOS path has no host path
  bool ok() const { return error.empty(); }
};

HostPath ResolveDosPath(std::string_view dosPath);
