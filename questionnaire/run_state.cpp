/*
 * Holds the run's state in one global object and binds the shorter global names to its members.
 */
#include "questionnaire/run_state.h"

RunState runState;

Questionnaire& questionnaire = runState.questionnaire;
std::uint8_t& currentQuestion = runState.currentQuestion;

WorkingSettings& workingSettings = runState.settings;
CountedText<40>& qaPath = runState.settings.qaPath;
CountedText<40>& svyPath = runState.settings.svyPath;
std::uint8_t& useMarkoffs = runState.settings.useMarkoffs;
std::uint8_t& askBeforeSaving = runState.settings.askBeforeSaving;
std::uint8_t& justifyLabels = runState.settings.justifyLabels;
std::uint8_t& monochrome = runState.settings.monochrome;
bool& configCreated = runState.configCreated;

// Assigns into the same object, so the references stay bound and show the start-up values.
void ResetRunState() { runState = RunState{}; }
