# make play | make test | make bench | make demo   (each installs what is missing)
JOBS := $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build build-asan play test bench demo check-boundary clean

deps:
	@bash scripts/setup-deps

build: deps
	@cmake -S . -B build -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQOR_SANITIZE=ON -DQOR_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)

demo: build
	@bash scripts/build-demo build

play: demo
	./build/qor build/demo

check-boundary:
	@bash scripts/check-boundary

test: check-boundary build build-asan
	@cd build && ctest --output-on-failure -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in build/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build build-asan
