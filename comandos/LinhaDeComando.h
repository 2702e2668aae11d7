#pragma once

namespace tarvo {

// The command line of the program tarvo: "tarvo SUBCOMANDO [opções]". Run with no subcommand the
// program opens its windows, as it always has; these are the everyday jobs without them.
// Exit codes: 0 done, 1 the document or the answer said no, 2 usage or settings. Messages go to
// standard error; "--json" writes the result for a script on standard output. No secret is ever
// taken from an argument.

// Whether the arguments name a subcommand (or ask the command line's help).
bool EhLinhaDeComando(int argc, char* argv[]);

// Runs the subcommand; the exit code.
int ExecutarLinhaDeComando(int argc, char* argv[]);

}  // namespace tarvo
