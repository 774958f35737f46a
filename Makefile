# The two set-up commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
# make fuzz runs each target this long; make test a short while after the
# corpus. 0 runs the corpus once and stops.
FUZZ_SECONDS ?= 30
TEST_FUZZ_SECONDS ?= 3
PREFIX ?= /usr/local
CMAKE_FLAGS = -G Ninja -Wno-dev -DKESTO_WERROR=ON

.PHONY: run test deps build build-asan build-release build-fuzz fuzz bench install clean

run: deps build
	./build/kesto serve

# The fuzz targets run first and the normal build's suite last, so that its
# summary closes the output. The Release build is built, not run: the
# optimiser finds warnings the others miss.
test: deps build build-asan build-release
	$(MAKE) fuzz FUZZ_SECONDS=$(TEST_FUZZ_SECONDS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS)

deps:
	@./scripts/install-deps

build:
	cmake -S . -B build $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

build-asan:
	cmake -S . -B build-asan $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DKESTO_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)

build-release:
	cmake -S . -B build-release $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release
	cmake --build build-release -j $(JOBS)

build-fuzz:
	cmake -S . -B build-fuzz $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKESTO_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)

# Each fuzz target runs over its corpus, then for FUZZ_SECONDS more; libFuzzer
# takes a time of 0 as no limit, so 0 runs the corpus alone (-runs=0).
fuzz: build-fuzz
	@set -e; for target in build-fuzz/fuzz/fuzz_*; do \
	  [ -x "$$target" ] || continue; \
	  name=$$(basename $$target); \
	  mkdir -p build-fuzz/corpus/$$name; \
	  seeds=fuzz/corpus/$$name; [ -d $$seeds ] || seeds=; \
	  if [ "$(FUZZ_SECONDS)" -gt 0 ]; then limit=-max_total_time=$(FUZZ_SECONDS); else limit=-runs=0; fi; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS)s after its corpus"; \
	  $$target $$limit -max_len=4096 -print_final_stats=1 \
	    build-fuzz/corpus/$$name $$seeds 2>build-fuzz/$$name.log || { tail -50 build-fuzz/$$name.log; exit 1; }; \
	  tail -1 build-fuzz/$$name.log; \
	done

bench: deps build
	@for b in build/bench/bench_*; do [ -x "$$b" ] && $$b; done

install: build
	cmake --install build --prefix $(PREFIX)

clean:
	rm -rf build build-asan build-release build-fuzz
