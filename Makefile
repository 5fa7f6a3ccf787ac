# Vantrell: `make run` starts the editor, `make test` runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

export QT_QPA_PLATFORM ?= offscreen
export XDG_RUNTIME_DIR ?= /tmp/runtime-$(shell id -u)

.PHONY: all deps configure build run test bench test-asan fuzz clean

all: build

deps:
	@tools/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD)

run: build
	QT_QPA_PLATFORM= $(BUILD)/bin/Vantrell

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

bench: build
	$(BUILD)/bench/vantrell_bench

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTRELL_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j2

# Runs every fuzz target for FUZZ_SECONDS on its saved corpus; new inputs are
# kept in fuzz/findings/NAME so the saved corpus only grows by hand.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVANTRELL_FUZZ=ON -DVANTRELL_WINDOWS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD)
	@set -e; for exe in $(FUZZ_BUILD)/fuzz/fuzz_*; do \
	  name=$${exe##*/fuzz_}; mkdir -p fuzz/findings/$$name; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS)s"; \
	  $$exe -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 fuzz/findings/$$name fuzz/corpus/$$name; \
	done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
