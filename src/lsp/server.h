// glorp --lsp: a language server on standard input and output.
#pragma once

// Serves messages until the exit notification or the end of the input;
// the exit status: 0 after a shutdown request, 1 without one.
int Serve_language();

// The same on other file descriptors, for tests in one process.
int Serve_language_on(int input_fd, int output_fd);
