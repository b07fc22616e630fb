#pragma once
// Save: writes the .SVY definition file and the .Q-A script, echoing the
// script on screen, and ends the program through the exit screen.
void SaveQuestionnaire();
