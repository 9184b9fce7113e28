# The two set-up commands: `make run` plays the sample game, `make test` builds and runs every test.
# Each target first installs the packages it needs (scripts/install-deps GROUP).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build run sample-folders install package test lint test-sanitize test-tsan bench fuzz clean

all: build

# Configures $(BUILD) the first time; the tests and benchmarks are configured when their
# libraries are installed, and `make test` asks for them (VELMOR_TESTS=ON).
CONFIGURE = [ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

# The player's first build: the engine and the sample game beside it, nothing else.
run:
	@scripts/install-deps run
	@$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target velmor sample_game
	$(BUILD)/bin/velmor

# The sample game unpacked ("script/data", "script/sound") for editing scripts without
# repacking; play it with `$(BUILD)/bin/velmor --game=$(BUILD)/sample-folders`.
sample-folders:
	@scripts/install-deps run
	@$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target velmor sample_folders

# Installs the engine, the tools, the sample game, the desktop entry, the icons, the
# AppStream metadata and the manual pages under $(PREFIX); DESTDIR stages them elsewhere.
PREFIX ?= /usr/local
INSTALLED = velmor saf velmor-script sample_game velmor_icons velmor_man_pages
install:
	@scripts/install-deps run
	@$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED)
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package of the same files under /usr, checked with lintian.
package:
	@scripts/install-deps package
	@$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED)
	cd $(BUILD) && cpack -G DEB
	lintian --info $(BUILD)/velmor_*.deb

# Everything: the programs, the tests, the benchmarks and the fuzz targets' seed runs.
build:
	@scripts/install-deps test
	cmake -S . -B $(BUILD) -G Ninja -DVELMOR_TESTS=ON -DVELMOR_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

lint:
	@scripts/install-deps test
	@scripts/lint

test: build lint
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

test-sanitize:
	@scripts/install-deps test
	cmake -S . -B build-sanitize -G Ninja -DVELMOR_SANITIZE=ON -DVELMOR_TESTS=ON -DVELMOR_BENCH=OFF \
	  $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j $(JOBS)

# The tests where threads meet (the sound device's streaming thread, the audio output's
# thread and the game's) under ThreadSanitizer; its own folder, as it does not mix with ASan.
TSAN_TESTS = ^(Attenuation|RiffWave|SecondaryBuffer|SoundDevice|SoundMixer|StaticWaves|StreamChannels|SoundCuesTest|SoundLevelTest|HeadlessAudioTest|SdlAudioTest|PlatformSoundOutputTest|MainLoopTest)\.|^AppTest\.Sound
test-tsan:
	@scripts/install-deps test
	cmake -S . -B build-tsan -G Ninja -DVELMOR_TSAN=ON -DVELMOR_TESTS=ON -DVELMOR_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-tsan -j $(JOBS) --target test_sound test_script test_platform test_main
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
	  ctest --test-dir build-tsan --output-on-failure --no-tests=error -j $(JOBS) -R '$(TSAN_TESTS)'

bench: build
	@set -e; for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# FUZZ_SECONDS bounds each target's run.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVELMOR_FUZZ=ON -DVELMOR_TESTS=OFF -DVELMOR_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)
	@set -e; for f in build-fuzz/bin/fuzz_*; do \
	  name=$$(basename $$f); mkdir -p build-fuzz/corpus/$$name; \
	  seeds=fuzz/seeds/$${name#fuzz_}; [ -d $$seeds ] || seeds=; \
	  echo "== $$name ($(FUZZ_SECONDS) s)"; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -print_final_stats=1 build-fuzz/corpus/$$name $$seeds; \
	done

clean:
	rm -rf $(BUILD) build-sanitize build-tsan build-fuzz
