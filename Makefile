# make play | make test | make bench | make demo   (each installs what is missing)
JOBS := $(shell nproc)
CMAKE_FLAGS ?=

# The sanitizer builds compile at -O1 with line tables only: less than half the build time of
# -O2 -g, with the same checks and file:line in reports.
SAN_FLAGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
             -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1"

FUZZ_SECONDS ?= 10
FUZZ_TARGETS := $(patsubst tests/fuzz/%.cpp,fuzz_%,$(filter-out tests/fuzz/replay_main.cpp,$(wildcard tests/fuzz/*.cpp)))

.PHONY: deps build build-asan build-tsan play test bench demo check-boundary check-format format clean fuzz

deps:
	@bash scripts/setup-deps

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan $(SAN_FLAGS) -DQOR_SANITIZE=ON -DQOR_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)

# ThreadSanitizer: only the sound tests, whose feeders and mixer run on threads of their own.
build-tsan: deps
	@cmake -S . -B build-tsan $(SAN_FLAGS) -DQOR_TSAN=ON -DQOR_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target test_sound

demo: build
	@bash scripts/build-demo build

play: demo
	./build/qor build/demo

check-boundary:
	@bash scripts/check-boundary

# Every C++ file as the project's .clang-format lays it out; `make format` lays them out so.
CXX_FILES = { git ls-files '*.cpp' '*.h' 2>/dev/null || find src tests tools bench demo -name '*.cpp' -o -name '*.h'; }
check-format: deps
	@$(CXX_FILES) | xargs clang-format --dry-run -Werror && echo "check-format: ok"

format: deps
	@$(CXX_FILES) | xargs clang-format -i

test: check-boundary check-format build build-asan build-tsan
	@cd build && ctest --output-on-failure -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L sound
	@$(MAKE) --no-print-directory fuzz

# Each fuzz target runs for FUZZ_SECONDS from the seed corpus; what it finds new stays in
# build-fuzz/corpus/, the seeds in tests/ are left alone. Needs clang; skipped without it.
fuzz: deps
	@if ! command -v clang++ >/dev/null 2>&1; then echo "fuzz: clang++ not found, skipped"; exit 0; fi; \
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(SAN_FLAGS) -DQOR_FUZZ=ON \
	  -DQOR_SANITIZE=ON -DQOR_BENCH=OFF $(CMAKE_FLAGS) >/dev/null && \
	cmake --build build-fuzz -j $(JOBS) --target $(FUZZ_TARGETS) && \
	for t in $(FUZZ_TARGETS); do \
	  n=$${t#fuzz_}; mkdir -p build-fuzz/corpus/$$n; echo "== $$t"; \
	  build-fuzz/$$t -max_total_time=$(FUZZ_SECONDS) build-fuzz/corpus/$$n tests/fuzz/corpus/$$n \
	    >build-fuzz/$$t.log 2>&1 || { tail -n 60 build-fuzz/$$t.log; exit 1; }; \
	  tail -n 1 build-fuzz/$$t.log; \
	done

bench: build
	@for b in build/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build build-asan build-tsan build-fuzz
