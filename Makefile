# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of the README, and a few more for developers.
#   make run    install what is missing, build, start Tessaly
#   make check  install what is missing, build, run every test (and the core tests under ASan/UBSan)
#   make check-crash  kill downloads and conversions at CRASH_TRIALS (100) random moments each and
#               check that every file is left old or new; CRASH_SEED repeats a failed run's moments
#   make bench  install what is missing (pandas too, of tools/bench-packages.txt), build and run the
#               benchmarks: first the table of every job next to the hardware's limit
#               (TESSALY_BENCH_SECURITIES, _RECORDS, _RUNS size it), then the micro-benchmarks
#   make fuzz   build every fuzz target (one per parser) with clang, libFuzzer, ASan and UBSan and run
#               each for FUZZ_SECONDS (60); crashes land in build/fuzz/artifacts/NAME
#   make sanitize  build every test, the windows' too, under ASan/UBSan in build/sanitize and run them
#   make lint   clang-tidy over src/ (the checks of .clang-tidy) and the clang-format check
#   make spdx-check  every source, CMake and script file starts with its SPDX line (part of make check)
#   make install  build and install into PREFIX (/usr/local)
#   make package  build the Debian package build/tessaly_VERSION_ARCH.deb
.PHONY: all deps configure build run check check-crash format format-check layering-check spdx-check test asan sanitize lint bench fuzz install package clean

BUILD_DIR := build
ASAN_DIR := build/asan
CMAKE_FLAGS := -DTESSALY_WERROR=ON
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
SANITIZE_DIR := build/sanitize
# The files make lint checks, as a regular expression over the compile commands' paths.
LINT_FILES ?= $(CURDIR)/src/.*\.cpp$$
PREFIX ?= /usr/local

all: build

deps:
	@tools/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake --preset default $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/CMakeCache.txt

build: configure
	cmake --build $(BUILD_DIR)

run: build
	@if [ -x $(BUILD_DIR)/src/gui/tessaly ]; then $(BUILD_DIR)/src/gui/tessaly; \
	else $(BUILD_DIR)/src/cli/tessaly-cli --help; fi

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	@echo "Formatting: clean"

# Includes point one way: the core includes no Qt header and nothing of the settings store or the
# front ends; the settings store nothing of the front ends; neither front end anything of the other. (Qt headers already fail to build in the
# core, which links no Qt; this also catches plain headers of the upper layers.)
# Each core folder and the folders it may include (its own and those below it).
CORE_LAYERS := base:base calendar:calendar\|datafile\|base datafile:datafile\|base net:net sources:sources\|net\|datafile\|base \
	engine:engine\|sources\|net\|calendar\|datafile\|base convert:convert\|datafile\|base \
	metastock:metastock\|convert\|datafile\|base symbols:symbols\|sources\|net\|datafile\|base \
	schedule:schedule\|datafile\|base health:health\|engine\|sources\|net\|calendar\|datafile\|base

layering-check:
	@! git grep -nE '#include *[<"](Q|qt|gui/|cli/|settings/)' -- src/core || \
		{ echo "src/core includes from above it (lines above)"; exit 1; }
	@! git grep -nE '#include *"(gui|cli)/' -- src/settings || \
		{ echo "src/settings includes from the front ends (lines above)"; exit 1; }
	@for rule in $(CORE_LAYERS); do folder=$${rule%%:*}; allowed=$${rule#*:}; \
		git grep -nE '#include *"core/' -- src/core/$$folder | grep -vE "\"core/($$allowed)/" && \
		{ echo "src/core/$$folder includes a core folder it does not build on (lines above)"; exit 1; }; \
	done; true
	@! git grep -nE '#include *"cli/' -- src/gui || \
		{ echo "src/gui includes from the command line (lines above)"; exit 1; }
	@! git grep -nE '#include *"gui/' -- src/cli || \
		{ echo "src/cli includes from the windows (lines above)"; exit 1; }
	@echo "Layering: clean"

# Every source, CMake and script file (.sh, .py or executable) starts with its SPDX line:
# "// SPDX-License-Identifier: ..." in C++, "# SPDX-License-Identifier: ..." elsewhere, a script's
# on the line after its "#!".
SPDX_LINE := SPDX-License-Identifier: GPL-3.0-or-later

spdx-check:
	@missing=; for file in $$(git ls-files); do \
		case $$file in \
		*.cpp|*.h) want="// $(SPDX_LINE)";; \
		CMakeLists.txt|*/CMakeLists.txt|*.cmake|Makefile|*.sh|*.py) want="# $(SPDX_LINE)";; \
		*) [ -x "$$file" ] || continue; want="# $(SPDX_LINE)";; \
		esac; \
		line=$$(head -n 1 "$$file"); \
		case $$line in '#!'*) line=$$(sed -n 2p "$$file");; esac; \
		[ "$$line" = "$$want" ] || missing="$$missing $$file"; \
	done; \
	if [ -n "$$missing" ]; then echo "Files without their SPDX line at the top:$$missing"; exit 1; fi
	@echo "SPDX lines: clean"

# Every test has its own ports, folders and settings, so they run side by side.
JOBS ?= $(shell nproc)

# The crash tests (label "crash") kill 10 times each here; make check-crash kills CRASH_TRIALS times.
test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$(JOBS)

CRASH_TRIALS ?= 100

check-crash: build
	TESSALY_CRASH_TRIALS=$(CRASH_TRIALS) TESSALY_CRASH_SEED=$(CRASH_SEED) \
		ctest --test-dir $(BUILD_DIR) --output-on-failure -L crash

$(ASAN_DIR)/CMakeCache.txt:
	cmake --preset asan $(CMAKE_FLAGS) -DTESSALY_GUI=OFF

asan: deps $(ASAN_DIR)/CMakeCache.txt
	cmake --build $(ASAN_DIR)
	ctest --test-dir $(ASAN_DIR) --output-on-failure -L core -j$(JOBS)

check: format-check layering-check spdx-check test asan

$(SANITIZE_DIR)/CMakeCache.txt:
	cmake --preset sanitize $(CMAKE_FLAGS)

sanitize: deps $(SANITIZE_DIR)/CMakeCache.txt
	cmake --build $(SANITIZE_DIR)
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j$(JOBS)

# clang-tidy reads the compiler's flags from the main build's compile_commands.json and checks the
# program's own sources; a whole run takes 13 processor minutes (about 7 on two idle cores), and
# LINT_FILES narrows it.
lint: configure format-check
	@run-clang-tidy -quiet -j2 -p $(BUILD_DIR) '$(LINT_FILES)' > $(BUILD_DIR)/clang-tidy.log 2>&1; \
		status=$$?; grep -E '(warning|error):' $(BUILD_DIR)/clang-tidy.log && exit 1; \
		[ $$status -eq 0 ] || { cat $(BUILD_DIR)/clang-tidy.log; exit 1; }
	@echo "clang-tidy: clean"

bench: configure
	@tools/install-deps.sh tools/bench-packages.txt
	cmake --build $(BUILD_DIR) --target benchmarks
	$(BUILD_DIR)/bench/bench_ratios
	@for b in $(BUILD_DIR)/bench/bench_*; do \
		if [ -x "$$b" ] && [ "$${b##*/}" != bench_ratios ]; then "$$b" || exit 1; fi; \
	done

# New inputs the fuzzers find go to build/fuzz/corpus/NAME; fuzz/corpus/NAME holds the seeds and the
# regression cases that make check replays.
fuzz: deps
	cmake -S fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR)
	@failed=; for fuzzer in $(FUZZ_DIR)/*_fuzzer; do \
		name=$$(basename $$fuzzer _fuzzer); \
		[ -d fuzz/corpus/$$name ] || continue; \
		mkdir -p $(FUZZ_DIR)/corpus/$$name $(FUZZ_DIR)/artifacts/$$name; \
		echo "== $$name: $(FUZZ_SECONDS) s"; \
		$$fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_DIR)/artifacts/$$name/ $(FUZZ_DIR)/corpus/$$name fuzz/corpus/$$name \
			|| failed="$$failed $$name"; \
	done; \
	if [ -n "$$failed" ]; then echo "Fuzz targets that crashed:$$failed (inputs in $(FUZZ_DIR)/artifacts)"; exit 1; fi

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
