# The two set-up commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30
CMAKE_FLAGS = -G Ninja -Wno-dev -DKESTO_WERROR=ON

.PHONY: run test deps build build-asan build-release build-fuzz fuzz bench clean

run: deps build
	./build/kesto serve

# The fuzz targets run first, so that the suite's summary closes the output.
# The Release build is built, not run: the optimiser finds warnings the others miss.
test: deps build build-asan build-release
	$(MAKE) fuzz
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS)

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

# Each fuzz target runs for a bounded time from its small seed corpus.
fuzz: build-fuzz
	@set -e; for target in build-fuzz/fuzz/fuzz_*; do \
	  [ -x "$$target" ] || continue; \
	  name=$$(basename $$target); \
	  mkdir -p build-fuzz/corpus/$$name; \
	  seeds=fuzz/corpus/$$name; [ -d $$seeds ] || seeds=; \
	  echo "fuzzing $$name for $(FUZZ_SECONDS)s"; \
	  $$target -max_total_time=$(FUZZ_SECONDS) -max_len=4096 -print_final_stats=1 \
	    build-fuzz/corpus/$$name $$seeds 2>build-fuzz/$$name.log || { tail -50 build-fuzz/$$name.log; exit 1; }; \
	  tail -1 build-fuzz/$$name.log; \
	done

bench: deps build
	@for b in build/bench/bench_*; do [ -x "$$b" ] && $$b; done

clean:
	rm -rf build build-asan build-release build-fuzz
