# Build, run and test glorp. `make run` and `make test` install what the
# build needs (Debian packages) when it is missing.

BUILD      ?= build
SAN_BUILD  ?= build-sanitize
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
SUDO       := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# A test that runs longer than this many seconds fails instead of holding
# up the run.
TEST_TIMEOUT ?= 300

# make's own lines about entering a directory would go to standard
# output, which is glorp's under `make run`, also when this make is run
# by another.
MAKEFLAGS += --no-print-directory

.PHONY: all run test test-sanitize deps test-deps build clean

all: build

# Installs the Debian packages that the shell variable missing names (none
# when it is empty). Everything it says goes to standard error, so that
# `make run` shows on standard output only what glorp writes.
APT_INSTALL_MISSING = if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing" >&2; \
	  { $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; } >&2; \
	fi

# The build's packages, installed only when one is missing.
deps:
	@missing=""; \
	command -v cmake >/dev/null || missing="$$missing cmake"; \
	command -v g++ >/dev/null || missing="$$missing g++"; \
	dpkg -s libgmp-dev >/dev/null 2>&1 || missing="$$missing libgmp-dev"; \
	dpkg -s libgtest-dev >/dev/null 2>&1 || missing="$$missing libgtest-dev"; \
	dpkg -s libedit-dev >/dev/null 2>&1 || missing="$$missing libedit-dev"; \
	command -v groff >/dev/null || missing="$$missing groff-base"; \
	$(APT_INSTALL_MISSING)

# What only the tests use: lintian checks the package, Vim loads the
# syntax file, man shows the installed page (.ci/install.sh), Neovim is
# the language server's client.
test-deps: deps
	@missing=""; \
	command -v lintian >/dev/null || missing="$$missing lintian"; \
	command -v vim >/dev/null || missing="$$missing vim"; \
	command -v man >/dev/null || missing="$$missing man-db"; \
	command -v nvim >/dev/null || missing="$$missing neovim"; \
	$(APT_INSTALL_MISSING)

$(BUILD)/Makefile: CMakeLists.txt | deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >&2

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

# Builds the interpreter alone and starts it. What the build says goes to
# standard error, and only what it builds: the lines of targets that were
# up to date already are left out, so that a run with nothing to build
# shows glorp's dialogue alone.
run: deps $(BUILD)/Makefile
	@{ cmake --build $(BUILD) -j $(JOBS) --target glorp -- --no-print-directory 2>&1 || echo 'glorp: build failed'; } | \
	  awk '/^glorp: build failed$$/ { failed = 1; next } \
	       !/^\[ *[0-9]+%\] Built target / && !/Consolidate compiler generated dependencies/ { print > "/dev/stderr" } \
	       END { exit failed }'
	@$(BUILD)/glorp

# A skipped test's reason is in the test log, not in ctest's summary:
# each is shown after it.
SKIP_REASONS = awk '/: Skipped$$/ { getline reason; getline name; sub(/^\[  SKIPPED \] /, "", name); \
  sub(/ \([0-9]+ ms\)$$/, "", name); print "Skipped " name ": " reason }' $(1)/Testing/Temporary/LastTest.log

test: build test-deps
	@status=0; ctest --test-dir $(BUILD) --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS) || status=$$?; \
	  $(call SKIP_REASONS,$(BUILD)); exit $$status

$(SAN_BUILD)/Makefile: CMakeLists.txt | deps
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DGLORP_SANITIZE=ON

test-sanitize: deps test-deps $(SAN_BUILD)/Makefile
	cmake --build $(SAN_BUILD) -j $(JOBS)
	@status=0; ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SAN_BUILD) --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS) || status=$$?; \
	  $(call SKIP_REASONS,$(SAN_BUILD)); exit $$status

# Release builds of another shape through the whole suite: the statement
# loop as one plain switch (for compilers without labels as values), and
# every fast handler checked against the operator's meaning on each
# operation it does (the crosscheck build aborts on a difference), which
# runs the fuzz corpus too.
SWITCH_BUILD ?= build-switch
CROSS_BUILD  ?= build-crosscheck
.PHONY: test-switch test-crosscheck
$(SWITCH_BUILD)/Makefile: CMakeLists.txt | deps
	cmake -S . -B $(SWITCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DGLORP_DISPATCH=switch >&2
$(CROSS_BUILD)/Makefile: CMakeLists.txt | deps
	cmake -S . -B $(CROSS_BUILD) -DCMAKE_BUILD_TYPE=Release -DGLORP_CROSSCHECK=ON >&2

# Builds the directory $(1) and runs its suite, then the command $(2).
SUITE_OF = cmake --build $(1) -j $(JOBS) && { status=0; \
  ctest --test-dir $(1) --output-on-failure --timeout $(TEST_TIMEOUT) -j $(JOBS) || status=$$?; \
  $(call SKIP_REASONS,$(1)); $(2) || status=1; exit $$status; }

test-switch: deps test-deps $(SWITCH_BUILD)/Makefile
	@$(call SUITE_OF,$(SWITCH_BUILD),true)

test-crosscheck: deps test-deps $(CROSS_BUILD)/Makefile
	@$(call SUITE_OF,$(CROSS_BUILD),python3 fuzz/crosscheck_corpus.py $(CROSS_BUILD)/glorp fuzz/corpus)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(SWITCH_BUILD) $(CROSS_BUILD)

.PHONY: check-property
# The check held to what runs do, on as many random scripts as COUNT says
# (make test runs 3000 of them): tools/check_property.py.
COUNT ?= 100000
SEED  ?= 1
check-property: build
	python3 tools/check_property.py $(BUILD)/glorp --count $(COUNT) --jobs $(JOBS) --seed $(SEED)

.PHONY: bench fuzz
# Benchmarks against the machine's baselines (bench/README.md). The peers
# (Lua 5.4, LuaJIT) are installed when missing; one that cannot be is
# skipped in the table.
bench: build
	@missing=""; \
	command -v lua5.4 >/dev/null || missing="$$missing lua5.4"; \
	command -v luajit >/dev/null || missing="$$missing luajit"; \
	if [ -n "$$missing" ]; then \
	  echo "Installing the benchmark peers:$$missing" >&2; \
	  { $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; } >&2 \
	    || echo "bench: could not install$$missing; the peers table skips them" >&2; \
	fi
	BUILD="$(BUILD)" bash bench/run.sh

# The language server from a document of a million words (LSP_WORDS) to
# its diagnostics, on open and after a change.
.PHONY: bench-lsp
LSP_WORDS ?= 1000000
bench-lsp: build
	python3 bench/lsp_diagnostics.py $(BUILD)/glorp $(LSP_WORDS)

# The fuzzer, for FUZZ_SECONDS seconds: clang with libFuzzer.
# libFuzzer comes with the run-time libraries of clang's own version.
fuzz: deps
	@missing=""; \
	command -v clang++ >/dev/null || missing="$$missing clang"; \
	$(APT_INSTALL_MISSING)
	@missing=""; \
	runtime="libclang-rt-$$(clang++ -dumpversion | cut -d. -f1)-dev"; \
	dpkg -s "$$runtime" >/dev/null 2>&1 || missing="$$missing $$runtime"; \
	$(APT_INSTALL_MISSING)
	bash fuzz/run.sh

.PHONY: install package
PREFIX ?= /usr/local
# Installs the stripped interpreter, its manual page, the guide and
# examples, the copyright file and the editor support under $(PREFIX),
# staged under $(DESTDIR) when that is set.
# Builds only what is installed: not the tests.
install: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target glorp gzipped_glorp.1
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --component glorp --strip

# A Debian package of the same files and its changelog, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/*.deb

# ---- The playground: glorp for WebAssembly, in a page (README.md) ----
.PHONY: playground-deps playground-build playground test-playground bench-playground
WASM_BUILD ?= $(BUILD)/wasm
GMP_WASM   ?= $(BUILD)/gmp-wasm
PAGE       ?= $(BUILD)/playground
PORT       ?= 8020
# Emscripten, Chromium, the deb-src entry for GMP's source and the page's
# npm packages.
playground-deps:
	@bash web/install.sh

# GMP (built once, kept in $(GMP_WASM)), glorp, and the page's static
# files in $(PAGE).
playground-build: playground-deps
	@JOBS=$(JOBS) bash web/build_gmp.sh $(GMP_WASM)
	@JOBS=$(JOBS) bash web/build_glorp.sh $(WASM_BUILD) $(GMP_WASM)/prefix
	@bash web/build_page.sh $(WASM_BUILD) $(PAGE)

# Serves the page on 127.0.0.1 until stopped: on PORT, or on a free port
# when PORT is taken (found before anything is built).
playground: playground-deps
	@port=$$(node web/serve.mjs --choose-port $(PORT)) && \
	  $(MAKE) --no-print-directory playground-build && \
	  node web/serve.mjs $(PAGE) $$port

# The test suite through the WebAssembly glorp under Node, then the page
# in Chromium.
test-playground: build playground-build
	@JOBS=$(JOBS) bash web/test_node.sh $(abspath $(BUILD))
	@cd web && node test/trace_test.mjs && node test/page_test.mjs $(abspath $(PAGE))

# The page's speed against the native glorp's, in one run (web/bench_playground.mjs).
bench-playground: build playground-build
	@cd web && node bench_playground.mjs $(abspath $(PAGE)) $(abspath $(BUILD))/glorp

# ---- The VS Code extension: a .vsix of editors/vscode ----
.PHONY: vscode-package
VSIX ?= $(BUILD)/glorp.vsix
# Its npm packages exactly as package-lock.json pins them (their install
# scripts are not run: the package needs none of them), then @vscode/vsce
# packs the extension with its production packages.
vscode-package:
	@command -v npm >/dev/null || { missing=" npm"; $(APT_INSTALL_MISSING); }
	cd editors/vscode && npm ci --ignore-scripts --no-audit --no-fund
	@mkdir -p $(dir $(abspath $(VSIX)))
	cd editors/vscode && npx --no-install vsce package --skip-license --allow-missing-repository --out $(abspath $(VSIX))
