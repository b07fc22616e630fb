#include "config/file_location.h"

// Placeholder: backslashes become slashes; drives are not mapped yet.
HostPath ResolveDosPath(std::string_view dosPath) {
  HostPath result;
  for (char c : dosPath) result.path += (c == '\\') ? '/' : c;
  return result;
}
