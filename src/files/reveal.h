// Shows a folder or a file in the desktop's file manager: Explorer on
// Windows, the desktop's default file manager on Linux. Starts the file
// manager and does not wait for it; blocks its caller at most a few seconds
// for the desktop's answer. Any thread.
#pragma once

#include <string>

namespace zelmo {

// Opens `folder` (an existing folder, absolute) in the file manager.
// Answers "" once it is under way, otherwise the system's error text.
std::string reveal_folder(const std::string& folder);

// Opens the folder of `file` (an existing file, absolute) with the file
// selected; where the desktop cannot select, the folder alone is opened.
// Answers as reveal_folder.
std::string reveal_file(const std::string& file);

}  // namespace zelmo
