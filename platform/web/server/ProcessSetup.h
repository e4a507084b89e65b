#pragma once
// The settings of the whole process that the server relies on, made in one place: main calls
// SetUpProcess first, before any thread exists. The server itself changes none of them.

#include <signal.h>

#include <cstddef>

namespace web {

// Holds the stop signals for TApplication::Run and raises the open-file limit to its hard limit.
void SetUpProcess();

// The signals that stop the server (SIGINT, SIGTERM).
sigset_t StopSignals();

// The process's open-file limit as it stands: the server's descriptor budget.
std::size_t OpenFileLimit();

}  // namespace web
