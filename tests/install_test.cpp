// What glorp ships: the install rules put the interpreter, the manual page
// and the examples in place and the installed interpreter runs them; the
// Debian package holds the same and depends on the shared libraries the
// interpreter needs (none when it is linked statically); the manual page
// renders without a warning.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "run_glorp.h"

namespace {

namespace fs = std::filesystem;

const fs::path source_dir = GLORP_SOURCE_DIR;
// The glorp target sits at the top of its build tree.
const fs::path build_dir = fs::path(GLORP_BINARY).parent_path();

// A path in single quotes for the shell.
std::string Quoted(const fs::path& path) {
  std::string quoted(1, '\'');
  quoted.append(path.string());
  quoted.push_back('\'');
  return quoted;
}

struct Command_run {
  std::string output;  // standard output and standard error together
  int status = -1;
};

Command_run Run_command(const std::string& command) {
  Command_run run;
  FILE* pipe = popen(("{ " + command + "; } 2>&1 </dev/null").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool Have_command(const std::string& name) { return Run_command("command -v " + name).status == 0; }

// Runs an installed glorp from inside its doc directory on the example
// NAME, by the relative path that README.md uses, with the example's input.
void Expect_installed_example_runs(const fs::path& glorp, const fs::path& doc_dir, const std::string& name) {
  SCOPED_TRACE(name);
  const fs::path input = doc_dir / "examples" / (name + ".input");
  const std::string feed = "{ printf 'examples/" + name + ".glorp\\n'; " +
                           (fs::exists(input) ? "cat " + Quoted(input) : std::string(":")) + "; }";
  const Command_run run = Run_command("cd " + Quoted(doc_dir) + " && " + feed + " | " + Quoted(glorp));
  EXPECT_EQ(run.output, Read_file(doc_dir / "examples" / (name + ".out")));
  EXPECT_EQ(run.status, 0);
}

TEST(Install, Puts_every_file_in_place_and_the_installed_glorp_runs) {
  const Temp_dir stage_dir;
  const fs::path stage = stage_dir.path;
  const Command_run install =
      Run_command("DESTDIR=" + Quoted(stage) + " cmake --install " + Quoted(build_dir) + " --prefix /usr");
  ASSERT_EQ(install.status, 0) << install.output;

  const fs::path usr = stage / "usr";
  const fs::path glorp = usr / "bin" / "glorp";
  ASSERT_TRUE(fs::exists(glorp));
  EXPECT_EQ(access(glorp.c_str(), X_OK), 0) << "the installed glorp is not executable";
  EXPECT_EQ(Read_file(usr / "share/man/man1/glorp.1"), Read_file(source_dir / "glorp.1"));
  EXPECT_EQ(Read_file(usr / "share/doc/glorp/README.md"), Read_file(source_dir / "README.md"));
  size_t examples = 0;
  for (const auto& entry : fs::directory_iterator(source_dir / "examples")) {
    const fs::path installed = usr / "share/doc/glorp/examples" / entry.path().filename();
    EXPECT_TRUE(fs::exists(installed)) << installed << " is missing";
    EXPECT_EQ(Read_file(installed), Read_file(entry.path())) << installed;
    ++examples;
  }
  EXPECT_GE(examples, 5u);

  for (const char* name : {"hello", "greeting", "counting"})
    Expect_installed_example_runs(glorp, usr / "share/doc/glorp", name);
}

TEST(Package, Is_a_deb_of_the_installed_files_that_depends_on_what_the_binary_needs) {
  if (!Have_command("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is not installed";
  const Temp_dir out_dir;
  const fs::path out = out_dir.path;
  const Command_run cpack = Run_command("cpack --config " + Quoted(build_dir / "CPackConfig.cmake") +
                                        " -G DEB -B " + Quoted(out));
  ASSERT_EQ(cpack.status, 0) << cpack.output;
  std::vector<fs::path> debs;
  for (const auto& entry : fs::directory_iterator(out))
    if (entry.path().extension() == ".deb") debs.push_back(entry.path());
  ASSERT_EQ(debs.size(), 1u) << cpack.output;
  const fs::path deb = debs[0];

  const Command_run fields = Run_command("dpkg-deb -f " + Quoted(deb) + " Package Depends");
  EXPECT_EQ(fields.status, 0);
  EXPECT_NE(fields.output.find("Package: glorp\n"), std::string::npos) << fields.output;
  const Command_run needed = Run_command("readelf -d " + Quoted(GLORP_BINARY) + " | grep NEEDED || true");
  ASSERT_EQ(needed.status, 0);
  const bool needs_shared = !needed.output.empty();
  const bool needs_gmp = needed.output.find("libgmp.so") != std::string::npos;
  EXPECT_EQ(fields.output.find("Depends:") != std::string::npos, needs_shared) << fields.output << needed.output;
  EXPECT_EQ(fields.output.find("libgmp10") != std::string::npos, needs_gmp) << fields.output << needed.output;

  const fs::path root = out / "root";
  ASSERT_EQ(Run_command("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root)).status, 0);
  EXPECT_TRUE(fs::exists(root / "usr/share/man/man1/glorp.1"));
  for (const char* name : {"hello", "greeting"})
    Expect_installed_example_runs(root / "usr/bin/glorp", root / "usr/share/doc/glorp", name);
}

// groff with every warning on, for the terminal devices that man uses; any
// message at all is a fault in the page.
TEST(Manual_page, Renders_without_warnings) {
  ASSERT_TRUE(Have_command("groff")) << "groff is missing: make deps installs groff-base";
  const fs::path page = source_dir / "glorp.1";
  ASSERT_TRUE(fs::exists(page));
  for (const char* device : {"utf8", "ascii"}) {
    SCOPED_TRACE(device);
    const Command_run run = Run_command(std::string("groff -ww -z -man -T") + device + " " + Quoted(page));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
  }
  if (Have_command("man")) {
    const Command_run run = Run_command("MANWIDTH=80 man --warnings -l " + Quoted(page) + " >/dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
  }
}

}  // namespace
