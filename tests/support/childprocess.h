// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tessaly::test {

// Starts a program with its output thrown away, the variables of `environment` ("NAME=value")
// replacing those of the same name; its process id, -1 when it could not start.
pid_t Spawn(std::vector<std::string> arguments, std::vector<std::string> environment = {});

// Waits until the process has ended; its exit status, -1 when it did not exit (a signal ended it).
int WaitForExit(pid_t pid);

} // namespace tessaly::test
