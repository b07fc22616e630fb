#include "questionnaire/definition_file.h"

// Placeholder: loading plugs in here.
void LoadDefinition(std::string_view) {}
