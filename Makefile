# Two commands do everything on a fresh Debian machine:
#   make run    starts the window program (under Wine) on the bundled sample log
#   make test   builds everything and runs every test, natively and under Wine
#   make dist   writes the portable zip and the installer into dist/
#   make format applies the house style (.clang-format) to every C++ file
.PHONY: run run-cli test test-phases dist deps build build-linux build-windows test-linux test-windows test-sanitize test-fuzz fuzz hostile clean format-tool check-format format

SAMPLE := samples/ublox-zed-f9t-ubx_nmea_l5.log

deps:
	@scripts/install-deps.sh

build-linux: deps
	cmake --preset linux
	cmake --build --preset linux

build-windows: deps
	cmake --preset windows
	cmake --build --preset windows

build: build-linux build-windows

# The native and sanitizer cases run side by side, one job per core; those
# that must not overlap say so in their CMake properties.
TEST_JOBS ?= $(shell nproc)

test-linux: build-linux
	ctest --preset linux --parallel $(TEST_JOBS)

test-sanitize: deps
	cmake --preset linux-sanitize
	cmake --build --preset linux-sanitize
	ctest --preset linux-sanitize --parallel $(TEST_JOBS)

# FUZZ_SECONDS per target; `make fuzz FUZZ_SECONDS=600` runs longer.
FUZZ_SECONDS ?= 20
build-fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz --target CheckSentenceFuzz ScannerFuzz OutputPathFuzz

test-fuzz fuzz: build-fuzz
	fuzz/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

# Wine cannot show a misaligned wide move with the stack; the executables can.
# The held desktop lasts from one test process to the next.
# A test process that Wine ended at its start, before a byte, is started once
# more (scripts/wine-test-process.sh); the phase names each and fails on two.
WINE_RESTARTS := build/windows/wine-restarts.txt
test-windows: build-windows
	scripts/check-wide-stack-moves.sh build/windows
	rm -f $(WINE_RESTARTS)
	status=0; VANTREL_WINE_RESTARTS=$(CURDIR)/$(WINE_RESTARTS) \
	  scripts/with-wine.sh --hold-desktop build/windows/tests/app/hold-desktop.exe ctest --preset windows || status=$$?; \
	  scripts/wine-restarts.sh $(WINE_RESTARTS) && exit $$status

# Every C++ file that git tracks, in the style of .clang-format as Debian's
# clang-format 14 reads it: other versions break some lines differently.
LIST_CPP_FILES = git ls-files -z '*.cpp' '*.h'
format-tool:
	@scripts/install-deps.sh clang-format
	@clang-format --version | grep -q ' version 14\.' || \
	  { echo "error: the style is that of clang-format 14, not $$(clang-format --version)" >&2; exit 1; }

check-format: format-tool
	$(LIST_CPP_FILES) | xargs -0 clang-format --dry-run -Werror

format: format-tool
	$(LIST_CPP_FILES) | xargs -0 clang-format -i

# The style first: a fault there shows before the long builds. .ci/run
# times each phase.
TEST_PHASES := check-format test-linux test-sanitize test-fuzz test-windows
test: $(TEST_PHASES)
test-phases:
	@echo $(TEST_PHASES)

run: build-windows
	scripts/run-window.sh build/windows $(SAMPLE)

# The console tool on the same sample, natively.
run-cli: build-linux
	scripts/run-sample.sh build/linux/src/cli/vantrel-cli $(SAMPLE)

# Every huge and hostile input for the console tool (several GiB in
# build/hostile/); `make test` runs the short form, without the files of a
# gigabyte and more.
hostile: build-linux
	scripts/hostile-inputs.sh build/linux/src/cli/vantrel-cli

# The release: the portable zip, the installer and their checksums in dist/.
dist:
	scripts/dist.sh

# Builds in release mode and prints the benchmark table (bench/README.md).
.PHONY: bench
bench:
	bench/run.sh

clean:
	rm -rf build
