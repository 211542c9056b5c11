# Wraps CMake: every target installs what is missing first.
JOBS ?= $(shell nproc)
BUILD ?= build
SANBUILD ?= build-sanitize

.PHONY: deps configure build run test window-stress bench sanitize-test fuzz install clean

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# tarkon programs the example chain on the simulated board ("SIM" cable).
run: build
	./scripts/run-example $(BUILD)

# The unit tests, then the window tests (offscreen), then the integration
# tests (the stories drive real windows by keys on a virtual display), each
# run once: a test that passes only when retried is a race, and fails.
# Every test runs in a home of its own with its cables in a runtime folder
# of its own; while they run, scripts/hold-cables holds the user's own cable
# locks as a program the user has open would, so that a test that reaches
# for those waits and fails, and scripts/watch-home points the user's home
# at an empty folder of the build tree that no test is given, and fails the
# run naming each file that a test wrote there all the same.
CTEST = $(CURDIR)/scripts/hold-cables ctest --output-on-failure -j $(JOBS)
WATCH = $(CURDIR)/scripts/watch-home test-home
TEST_PHASES = $(CTEST) -LE "integration|window" && $(CTEST) -L window -LE integration && $(CTEST) -L integration
test: build
	cd $(BUILD) && $(WATCH) sh -c '$(TEST_PHASES)'

# The window tests as CI runs them besides: the offscreen ones again until
# one fails, up to three times, then every window test (the stories on their
# displays too) once more while every core is kept busy. The stories' three
# rounds would cost CI a quarter of an hour; the loaded round is where a story
# meets a race.
window-stress: build
	cd $(BUILD) && $(WATCH) sh -c '$(CTEST) -L window -LE integration --repeat until-fail:3 && $(CURDIR)/scripts/cpu-burn $(CTEST) -L window'

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

# Every test again with every program built under the address and
# undefined-behaviour sanitizers: the unit tests, the window tests, stories and
# end-to-end scripts (each on a display of its own, in parallel). A report of
# any program a test starts fails that test (scripts/sanitizer-watch).
sanitize-test: deps
	cmake -S . -B $(SANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DTARKON_BENCH=OFF
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && $(WATCH) sh -c '$(TEST_PHASES)'

# Every fuzz target for FUZZ_TIME seconds (clang build in build-fuzz);
# new crashes are kept in fuzz/crashes/.
FUZZ_TIME ?= 60
fuzz: deps
	./scripts/fuzz -t $(FUZZ_TIME)

# A stripped release build of the programs, in a tree of its own so that
# $(BUILD) stays as it is, installed under PREFIX (for every user:
# make install PREFIX=/usr/local, as a user who may write there). It is
# optimised as the tests' build is (-O2).
PREFIX ?= $(HOME)/.local
RELBUILD ?= build-release
install: deps
	cmake -S . -B $(RELBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARKON_BENCH=OFF \
	  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
	cmake --build $(RELBUILD) -j $(JOBS) --target installable
	cmake --install $(RELBUILD) --prefix $(PREFIX) --strip

clean:
	rm -rf $(BUILD) $(SANBUILD) $(RELBUILD) build-fuzz
