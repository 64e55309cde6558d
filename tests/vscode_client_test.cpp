// The VS Code extension's language client: its npm packages pinned to
// exact versions, the lock file agreeing with them, and the extension
// starting glorp --lsp for the glorp language.
#include <string>

#include <gtest/gtest.h>

#include "run_glorp.h"

namespace {

// The script prints a line for each mismatch before its four fixed lines, so one exact comparison
// of the output also shows that no mismatch was found.
TEST(Vscode_client, Packages_pinned_by_the_lock_file_and_the_server_started) {
  if (!Have_command("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::string dir = std::string(GLORP_SOURCE_DIR) + "/editors/vscode";
  // A version passes only as three dotted numbers, so a range such as ^1.2.3 is reported as not
  // pinned. A package missing from the lock file gives None, which equals no version string and is
  // reported too.
  const std::string check = R"py(
import json, os, re, sys
d = sys.argv[1]
package = json.load(open(os.path.join(d, "package.json")))
lock = json.load(open(os.path.join(d, "package-lock.json")))
wanted = dict(package.get("dependencies", {}), **package.get("devDependencies", {}))
for name, version in sorted(wanted.items()):
    if not re.fullmatch(r"[0-9]+\.[0-9]+\.[0-9]+", version):
        print("not pinned:", name, version)
    locked = lock["packages"].get("node_modules/" + name, {}).get("version")
    if locked != version:
        print("locked otherwise:", name, locked, "for", version)
root = lock["packages"][""]
for key in ("dependencies", "devDependencies"):
    if root.get(key, {}) != package.get(key, {}):
        print("lock file stale:", key)
print("client", package["dependencies"].get("vscode-languageclient") is not None)
print("activation", package["activationEvents"])
source = open(os.path.join(d, package["main"])).read()
print("requires", "require(\"vscode-languageclient/node\")" in source)
print("starts", "args: [\"--lsp\"]" in source, "language: \"glorp\"" in source)
)py";
  // Both the script and the directory go through Shell_quoted, because the script holds quotes,
  // brackets and line breaks that a shell would otherwise interpret.
  const Command_run run = Run_command("python3 -c " + Shell_quoted(check) + " " + Shell_quoted(dir));
  // True and the single-quoted list are Python's own printed forms.
  EXPECT_EQ(run.output, "client True\nactivation ['onLanguage:glorp']\nrequires True\nstarts True True\n");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
