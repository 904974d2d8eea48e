# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
STAGE ?= stage
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAREN_WERROR=ON

.PHONY: all deps configure build stage run test bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

stage: build
	@bash scripts/stage.sh $(BUILD) $(STAGE)

run: stage
	cd $(STAGE)/program && ./VarenStd

# Shared-mode tests use one private database server on 127.0.0.1 for the whole run; it is stopped
# afterwards even when tests fail.
FBSERVER_DIR ?= $(abspath $(BUILD))/fbserver

test: build
	@bash scripts/fbserver-stop.sh $(FBSERVER_DIR); rm -rf $(FBSERVER_DIR)
	bash scripts/fbserver-env.sh $(FBSERVER_DIR) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Benchmarks print their figures; they assert nothing.
bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	-@bash scripts/fbserver-stop.sh $(abspath $(BUILD))/fbserver
	rm -rf $(BUILD) $(STAGE)
