#pragma once

class Form1;

namespace tarsiko {

// Gives every control of the main window a Russian name for screen readers.
void setAccessibleNames(Form1 &w);

} // namespace tarsiko
