// Neovim as the language server's real client: the configuration in
// editors/nvim starts glorp --lsp for a script with mistakes; the client
// (tests/neovim_client.lua) waits for the diagnostics, asks for a hover
// and jumps to a declaration.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_glorp.h"

namespace {

TEST(Neovim, Shows_the_findings_hovers_and_goes_to_the_declaration) {
  if (!Have_command("nvim")) GTEST_SKIP() << "nvim is not installed (make test installs it)";
  const Temp_dir dir;
  // The emoji before line 2's words: Neovim counts bytes, the server
  // UTF-16 units, and the columns must meet.
  const std::string script = Write_script(dir, "_yan_ count = 0\n😀 count + 1 Owo count\nowo count owo cuont\n");
  const std::string source = GLORP_SOURCE_DIR;
  const std::string report = dir.path + "/report";
  const Command_run run = Run_command(
      "cd " + Shell_quoted(dir.path) + " && GLORP_SCRIPT=" + Shell_quoted(script) + " GLORP_REPORT=" +
          Shell_quoted(report) + " HOME=" + Shell_quoted(dir.path) + " nvim --headless --clean --cmd " +
          Shell_quoted("set runtimepath^=" + source + "/editors/vim," + source + "/editors/nvim") + " --cmd " +
          Shell_quoted("let g:glorp_command = '" + std::string(GLORP_BINARY) + "'") +
          " -c 'filetype plugin on' -c " + Shell_quoted("luafile " + source + "/tests/neovim_client.lua") + " 2>&1",
      std::chrono::seconds(90));
  EXPECT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = {
      "filetype glorp",
      "diagnostic 1:15-18 severity 2 keyword-case: `Owo` is not the keyword `owo` (case counts), so it is passed "
      "over; did you mean `owo`?",
      "diagnostic 2:14-19 severity 1 run-ends: the run ends here with \"Error in owo\": `cuont` is neither a variable "
      "nor a parenthesised word; did you mean `count`?",
      "hover `count`: an `int` variable, declared on line 1",
      "definition 1:6",
  };
  EXPECT_EQ(Lines_of(Read_file(report)), expected) << run.output;
}

}  // namespace
