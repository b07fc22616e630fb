#include "questionnaire/example_preview.h"

// Placeholder: the preview plugs in here.
void ExamplePreview() {}
