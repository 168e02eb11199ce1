# Thin wrapper over CMake; every target installs what it needs first.
BUILD := build
SANITIZE_BUILD := build-sanitize
CMAKE_FLAGS := -G Ninja -DCMAKE_BUILD_TYPE=Release

.PHONY: all deps build run test test-portable test-sanitize test-cluster test-browser bench measure clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target gep gep-lab
	./$(BUILD)/gep

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j2 -LE cluster

# The whole suite again with every kernel on its portable path.
test-portable: build
	GEP_PORTABLE=1 ctest --test-dir $(BUILD) --output-on-failure -j2 -LE cluster

# Opens study reports in headless Chromium (installed on first use); the
# screenshots stay in $(BUILD)/browser-screenshots.
test-browser: build
	ctest --test-dir $(BUILD) -C browser -L browser --output-on-failure

$(SANITIZE_BUILD)/build.ninja: | deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGEP_SANITIZE=ON -DGEP_BUILD_BENCH=OFF

test-sanitize: deps $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j2 -LE cluster

# A one-node Slurm and GNU parallel inside this machine; installs them first.
test-cluster: deps $(BUILD)/build.ninja
	@./scripts/install-deps.sh munge slurmctld slurmd slurm-client parallel
	cmake --build $(BUILD) --target gep-lab
	ctest --test-dir $(BUILD) --output-on-failure -L cluster

bench: build
	./$(BUILD)/gep-bench

measure: build
	@./scripts/install-deps.sh hyperfine linux-perf valgrind
	./scripts/measure.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
