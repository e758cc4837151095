// The Exec lines of desktop entries turned into argument lists for the
// selected items, and started without a shell, so a file name is only ever
// one argument of the program and never part of a command.
// Used by the Linux menu provider; start_exec blocks only for the spawns.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelmo {

// The programs an Exec line starts for the items: the line is split into
// arguments first, then the field codes are replaced inside each argument,
// so a name is never read as part of the command. %f and %u run the line once
// per item (the path, its URI); %F and %U give all items as separate
// arguments; %% is "%"; other codes (%i %c %k …) are dropped.
std::vector<std::vector<std::string>> exec_commands(std::string_view exec,
                                                    const std::vector<std::string>& paths);

// Starts the programs of `exec` for the items, in the first item's folder;
// "" once all are started, else why not.
std::string start_exec(std::string_view exec, const std::vector<std::string>& paths);

}  // namespace zelmo
