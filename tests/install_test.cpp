// What glorp ships: `make install` puts the stripped interpreter, the
// gzipped manual page, the examples, the copyright file and the editor
// support in place and the installed interpreter runs the examples; the
// Debian package holds the same with its changelog, names its maintainer,
// depends on the shared libraries the interpreter needs (none when it is
// linked statically) and is lintian-clean; the manual page renders
// without a warning.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run_glorp.h"

namespace {

namespace fs = std::filesystem;

const fs::path source_dir = GLORP_SOURCE_DIR;
// The glorp target sits at the top of its build tree.
const fs::path build_dir = fs::path(GLORP_BINARY).parent_path();

std::string Quoted(const fs::path& path) { return Shell_quoted(path.string()); }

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

// The content of a gzipped file, checked to be as lintian wants it: the
// most compression, and neither a file name nor a time stamp in the header
// (so that a rebuild gives the same bytes).
std::string Gunzipped(const fs::path& gzipped) {
  SCOPED_TRACE(gzipped.string());
  const std::string bytes = Read_file(gzipped);
  EXPECT_GE(bytes.size(), 10u);
  if (bytes.size() < 10) return {};
  EXPECT_EQ(bytes.substr(0, 3), "\x1f\x8b\x08");
  EXPECT_EQ(bytes[3] & 0x08, 0) << "the header holds a file name";
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "the header holds a time stamp";
  EXPECT_EQ(bytes[8], 2) << "not compressed with -9";
  const Command_run unpacked = Run_command("gzip -dc " + Quoted(gzipped));
  EXPECT_EQ(unpacked.status, 0);
  return unpacked.output;
}

// The files that every installation has, under usr.
void Expect_shipped_files(const fs::path& usr) {
  const fs::path glorp = usr / "bin" / "glorp";
  ASSERT_TRUE(fs::exists(glorp));
  EXPECT_EQ(access(glorp.c_str(), X_OK), 0) << "the installed glorp is not executable";
  const Command_run sections = Run_command("readelf -S --wide " + Quoted(glorp));
  EXPECT_EQ(sections.status, 0);
  EXPECT_EQ(sections.output.find(".symtab"), std::string::npos) << "the installed glorp is not stripped";
  EXPECT_EQ(Gunzipped(usr / "share/man/man1/glorp.1.gz"), Read_file(source_dir / "glorp.1"));
  const fs::path doc = usr / "share/doc/glorp";
  EXPECT_EQ(Read_file(doc / "README.md"), Read_file(source_dir / "README.md"));
  // Where the guide's link to it leads.
  EXPECT_EQ(Read_file(doc / "docs/internals.md"), Read_file(source_dir / "docs/internals.md"));
  EXPECT_EQ(Read_file(doc / "copyright"), Read_file(source_dir / "packaging/copyright"));
  size_t examples = 0;
  for (const auto& entry : fs::directory_iterator(source_dir / "examples")) {
    const fs::path installed = doc / "examples" / entry.path().filename();
    EXPECT_TRUE(fs::exists(installed)) << installed << " is missing";
    EXPECT_EQ(Read_file(installed), Read_file(entry.path())) << installed;
    ++examples;
  }
  EXPECT_GE(examples, 5u);
  // Its "#!" line runs it as a command.
  EXPECT_EQ(access((doc / "examples/hello.glorp").c_str(), X_OK), 0) << "the installed hello.glorp is not executable";
  for (const char* file : {"syntax/glorp.vim", "ftdetect/glorp.vim"})
    EXPECT_EQ(Read_file(usr / "share/vim/vimfiles" / file), Read_file(source_dir / "editors/vim" / file)) << file;
  for (const char* file : {"package.json", "syntaxes/glorp.tmLanguage.json"})
    EXPECT_EQ(Read_file(usr / "share/glorp/vscode" / file), Read_file(source_dir / "editors/vscode" / file)) << file;
}

// A value from the build's CMake cache.
std::string Cache_value(const std::string& name) {
  const std::string cache = Read_file(build_dir / "CMakeCache.txt");
  const std::string key = "\n" + name + ":";
  const size_t at = cache.find(key);
  if (at == std::string::npos) return {};
  const size_t start = cache.find('=', at) + 1;
  return cache.substr(start, cache.find('\n', start) - start);
}

// The guide's own command for a staged installation: the line of its
// Installing section that stages with DESTDIR.
std::string Readme_install_command() {
  const std::string readme = Read_file(source_dir / "README.md");
  for (const std::string& line : Lines_of(readme)) {
    const std::string command = line.substr(0, line.find('#'));
    if (command.starts_with("make install ") && command.find(" DESTDIR=") != std::string::npos) return command;
  }
  return {};
}

// The guide's command as a reader types it in the source tree, with this
// build and a staging folder of the test's own set after it (make takes
// the last value given).
TEST(Install, The_guides_command_puts_every_file_in_place_and_the_installed_glorp_runs) {
  const std::string command = Readme_install_command();
  ASSERT_NE(command, "") << "README.md has no staged `make install` line";
  ASSERT_NE(command.find("PREFIX=/usr "), std::string::npos) << command;
  const Temp_dir stage_dir;
  const fs::path stage = stage_dir.path;
  const Command_run install = Run_command("cd " + Quoted(source_dir) + " && " + command + " BUILD=" +
                                          Quoted(build_dir) + " DESTDIR=" + Quoted(stage) + " JOBS=2 2>&1");
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path usr = stage / "usr";
  Expect_shipped_files(usr);
  // The Debian package's own files are the package's.
  EXPECT_FALSE(fs::exists(usr / "share/doc/glorp/changelog.Debian.gz"));
  EXPECT_FALSE(fs::exists(usr / "share/lintian"));
  for (const char* name : {"hello", "greeting", "counting"})
    Expect_installed_example_runs(usr / "bin" / "glorp", usr / "share/doc/glorp", name);
}

TEST(Package, Is_a_lintian_clean_deb_of_the_installed_files_that_depends_on_what_the_binary_needs) {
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

  const Command_run fields = Run_command("dpkg-deb -f " + Quoted(deb) + " Package Maintainer Depends");
  EXPECT_EQ(fields.status, 0);
  EXPECT_NE(fields.output.find("Package: glorp\n"), std::string::npos) << fields.output;
  const std::string maintainer = Cache_value("GLORP_MAINTAINER");
  EXPECT_NE(maintainer.find('@'), std::string::npos) << maintainer;
  EXPECT_NE(fields.output.find("Maintainer: " + maintainer + "\n"), std::string::npos) << fields.output;
  const Command_run needed = Run_command("readelf -d " + Quoted(GLORP_BINARY) + " | grep NEEDED || true");
  ASSERT_EQ(needed.status, 0);
  const bool needs_shared = !needed.output.empty();
  const bool needs_gmp = needed.output.find("libgmp.so") != std::string::npos;
  EXPECT_EQ(fields.output.find("Depends:") != std::string::npos, needs_shared) << fields.output << needed.output;
  EXPECT_EQ(fields.output.find("libgmp10") != std::string::npos, needs_gmp) << fields.output << needed.output;

  const fs::path root = out / "root";
  ASSERT_EQ(Run_command("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root)).status, 0);
  Expect_shipped_files(root / "usr");
  const std::string changelog = Gunzipped(root / "usr/share/doc/glorp/changelog.Debian.gz");
  EXPECT_NE(changelog.find("\n -- " + maintainer + "  "), std::string::npos) << changelog;
  for (const char* name : {"hello", "greeting"})
    Expect_installed_example_runs(root / "usr/bin/glorp", root / "usr/share/doc/glorp", name);

  if (!Have_command("lintian")) GTEST_SKIP() << "lintian is not installed (make test installs it)";
  const Command_run lintian = Run_command("lintian --no-cfg " + Quoted(deb));
  EXPECT_EQ(lintian.status, 0) << lintian.output;
  for (const char* level : {"\nE: ", "\nW: "})
    EXPECT_EQ(("\n" + lintian.output).find(level), std::string::npos) << lintian.output;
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

namespace {

// `make run` with nothing to build: the build says nothing, so what the
// terminal shows is glorp's dialogue alone; its standard output is
// glorp's whatever the build says.
TEST(Make_run, With_nothing_to_build_shows_glorps_dialogue_alone) {
  const Temp_dir dir;
  const std::string errors = dir.path + "/errors";
  const Command_run run = Run_command("cd " + Quoted(source_dir) + " && printf 'examples/hello.glorp\\n' | make run BUILD=" +
                                      Quoted(build_dir) + " JOBS=2 2>" + Quoted(errors));
  EXPECT_EQ(run.output, Read_file(source_dir / "examples/hello.out"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Read_file(errors), "");
}

}  // namespace
