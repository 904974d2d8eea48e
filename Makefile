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

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(STAGE)
