#pragma once
// The example preview: the questionnaire as a caller meets it.
void ExamplePreview();
