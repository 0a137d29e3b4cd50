# The two everyday commands: `make demo` and `make test`. Both install what is
# missing and build first, so they work on a fresh machine.
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_WIN  ?= build-win
BUILD_FUZZ ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)

# A compiler cache, when the machine has one, shared by every checkout: paths
# below the checkout are hashed relative to it, so two clones reuse each
# other's objects. Optional: without ccache the compilers run directly.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
LAUNCHER = -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
endif

# What the demo runs: the two plug-ins, the host and the signal generator.
DEMO_TARGETS = svhost svgen wavecrest ripplefold

.PHONY: deps windows-deps build build-asan test test-asan test-spidermonkey demo bench format format-check clean windows \
        windows-check dist

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_WERROR=ON $(LAUNCHER)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD_ASAN)/build.ninja: | deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSV_SANITIZE=ON -DSV_BENCH=OFF -DSV_WERROR=ON $(LAUNCHER)

build-asan: deps $(BUILD_ASAN)/build.ninja
	cmake --build $(BUILD_ASAN) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --test-dir $(BUILD_ASAN) --output-on-failure -j $(JOBS)

# The expression tests on the second expression engine, SpiderMonkey, so that
# it keeps giving what the default engine gives while it is brought in.
BUILD_SM ?= build-sm
SM_TESTS = *Expression*:ModernSyntax*

$(BUILD_SM)/build.ninja: | deps
	cmake -S . -B $(BUILD_SM) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_EXPR_ENGINE=spidermonkey -DSV_BENCH=OFF \
	  -DSV_WERROR=ON $(LAUNCHER)

test-spidermonkey: deps $(BUILD_SM)/build.ninja
	cmake --build $(BUILD_SM) -j $(JOBS) --target svhost svhost_tests
	$(BUILD_SM)/tests/svhost_tests --gtest_filter='$(SM_TESTS)'

demo: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	@scripts/demo $(BUILD)

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

# Every check of `svhost validate` on both effects, at a middle strictness.
.PHONY: validate
validate: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target svhost wavecrest ripplefold
	$(BUILD)/svhost validate $(BUILD)/wavecrest.so --strictness 5
	$(BUILD)/svhost validate $(BUILD)/ripplefold.so --strictness 5

# The C++ files under version control, formatted by the root .clang-format.
FORMAT_FILES = git ls-files -z '*.cpp' '*.h'

format: deps
	@$(FORMAT_FILES) | xargs -0 clang-format -i --style=file

format-check: deps
	@$(FORMAT_FILES) | xargs -0 clang-format --dry-run --Werror --style=file

# The Windows plug-ins (.aex), cross-compiled (the PiPL tables
# go through the native svpipl), and svhost-wine: svhost as a Winelib program
# that runs the .aex on Linux, configured in $(BUILD_WIN)/winelib and placed
# beside them. windows-check proves the .aex against the .so through it.
windows-deps:
	@scripts/install-deps windows

$(BUILD_WIN)/build.ninja: | windows-deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target svpipl
	cmake -S . -B $(BUILD_WIN) -G Ninja -DCMAKE_BUILD_TYPE=Release $(LAUNCHER) \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DSV_SVPIPL=$(CURDIR)/$(BUILD)/svpipl

$(BUILD_WIN)/winelib/build.ninja: | windows-deps
	cmake -S . -B $(BUILD_WIN)/winelib -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_WINELIB=ON -DSV_WERROR=ON \
	  $(LAUNCHER) -DSV_WINELIB_OUTPUT_DIR=$(CURDIR)/$(BUILD_WIN)

windows: windows-deps $(BUILD_WIN)/build.ninja $(BUILD_WIN)/winelib/build.ninja
	cmake --build $(BUILD) --target svpipl
	cmake --build $(BUILD_WIN) -j $(JOBS)
	cmake --build $(BUILD_WIN)/winelib -j $(JOBS)

windows-check: windows build
	@scripts/windows-check $(BUILD) $(BUILD_WIN)

dist: windows build
	@scripts/dist $(BUILD) $(BUILD_WIN) dist

.PHONY: fuzz-deps fuzz-build fuzz fuzz-check fuzz-clean

# The libFuzzer targets (tests/fuzz), built with clang under ASan and UBSan.
# `make fuzz` runs each for FUZZ_SECONDS on a copy of its seed corpus in
# $(BUILD_FUZZ)/corpus (new inputs and crash files stay in $(BUILD_FUZZ));
# `make fuzz-check` replays each seed corpus once.
fuzz-deps:
	@scripts/install-deps fuzz

$(BUILD_FUZZ)/build.ninja: | fuzz-deps
	cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSV_FUZZ=ON -DSV_WERROR=ON $(LAUNCHER) \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14

fuzz-build: fuzz-deps $(BUILD_FUZZ)/build.ninja
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_targets

fuzz: fuzz-build
	@scripts/fuzz run $(BUILD_FUZZ) $(FUZZ_SECONDS)

fuzz-check: fuzz-build
	@scripts/fuzz check $(BUILD_FUZZ)

fuzz-clean:
	rm -rf $(BUILD_FUZZ)

clean: fuzz-clean

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_SM) $(BUILD_WIN) dist
