# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
STAGE ?= stage
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVAREN_WERROR=ON

.PHONY: all deps configure build programs stage run test bench screenshots clean clean-shop

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only what an installation holds; `make run` does not wait for the tests and benchmarks to build.
programs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target VarenStd VarenUtil varenadm

stage: programs
	@bash scripts/stage.sh $(BUILD) $(STAGE)

run: stage
	cd $(STAGE)/program && ./VarenStd

# Shared-mode tests use one private database server on 127.0.0.1 for the whole run; it is stopped
# afterwards even when tests fail.
FBSERVER_DIR ?= $(abspath $(BUILD))/fbserver

test: build
	@bash scripts/fbserver-stop.sh $(FBSERVER_DIR); rm -rf $(FBSERVER_DIR)
	bash scripts/fbserver-env.sh $(FBSERVER_DIR) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Benchmarks print their figures; they assert nothing. Every bench/bench_*.cpp program runs, with
# sizes that finish in a few minutes (BENCH_ARGS_<program> changes them, e.g.
# make bench BENCH_ARGS_bench_dm="--customers 1000000 --sales 1000000"), and with a private database
# server for the server figures, stopped afterwards as for the tests.
BENCHES := $(sort $(basename $(notdir $(wildcard bench/bench_*.cpp))))
BENCH_ARGS_bench_customers ?= --customers 100000 --sales 10000 --runs 300 --history 1000 --deletes 3
BENCH_ARGS_bench_dm ?= --customers 100000 --sales 100000 --codes 2000 --lookups 5000
BENCH_ARGS_bench_goods ?= --goods 5000 --sales 50000 --purchases 3000 --lookups 5000
BENCH_ARGS_bench_grid ?= --rows 100000
BENCH_ARGS_bench_import ?= --rows 5000 --runs 3
BENCH_ARGS_bench_groups ?= --customers 100000 --used 20000 --sales 10000 --checks 2000
BENCH_ARGS_bench_lookup ?= --customers 100000 --sales 1000 --runs 20 --scan-runs 3 --updates 500
BENCH_ARGS_bench_lunar ?= --customers 100000
BENCH_ARGS_bench_paging ?= --customers 100000 --sales 100000
BENCH_ARGS_bench_posting ?= --sales 2000 --concurrent 500
BENCH_ARGS_bench_workbook ?= --rows 5000
BENCH_FBSERVER_DIR ?= $(abspath $(BUILD))/fbserver-bench

bench: build
	@bash scripts/fbserver-stop.sh $(BENCH_FBSERVER_DIR); rm -rf $(BENCH_FBSERVER_DIR)
	bash scripts/fbserver-env.sh $(BENCH_FBSERVER_DIR) bash -c 'rc=0; \
	  $(foreach b,$(BENCHES),echo "== $(b) $(BENCH_ARGS_$(b))"; "$(abspath $(BUILD))/bench/$(b)" $(BENCH_ARGS_$(b)) || rc=1; ) \
	  exit $$rc'

# Every window, filled from a small sample shop, as docs/screenshots/<window>.png (under a virtual
# display of a common screen size).
SCREENSHOTS ?= docs/screenshots
screenshots: configure
	@cmake --build $(BUILD) -j $(JOBS) --target varen_screenshots
	xvfb-run -a -s "-screen 0 1366x768x24" $(BUILD)/tools/varen_screenshots $(SCREENSHOTS)

# The workbook reader's fuzz targets (libFuzzer with clang and the sanitizers; not part of make test):
# built in $(BUILD)/fuzz, each run for FUZZ_SECONDS on a working corpus there, seeded from the test
# workbooks and fuzz/corpus. An input that crashes is left in $(BUILD)/fuzz/crashes and stops the run.
FUZZ_SECONDS ?= 60
FUZZ_DIR = $(abspath $(BUILD))/fuzz
FUZZ_ENV = LSAN_OPTIONS=suppressions=$(abspath fuzz/lsan.supp)
FUZZ_FLAGS = -max_total_time=$(FUZZ_SECONDS) -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
.PHONY: fuzz
fuzz: deps
	@cmake -S fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@mkdir -p $(FUZZ_DIR)/crashes $(FUZZ_DIR)/corpus-xls $(FUZZ_DIR)/corpus-xlsx $(FUZZ_DIR)/corpus-workbook
	$(FUZZ_ENV) $(FUZZ_DIR)/fuzz_xls $(FUZZ_DIR)/corpus-xls tests/goods/workbooks $(FUZZ_FLAGS) -artifact_prefix=$(FUZZ_DIR)/crashes/xls-
	$(FUZZ_ENV) $(FUZZ_DIR)/fuzz_xlsx $(FUZZ_DIR)/corpus-xlsx fuzz/corpus/xlsx -dict=fuzz/xlsx.dict $(FUZZ_FLAGS) -artifact_prefix=$(FUZZ_DIR)/crashes/xlsx-
	$(FUZZ_ENV) $(FUZZ_DIR)/fuzz_workbook $(FUZZ_DIR)/corpus-workbook tests/goods/workbooks $(FUZZ_FLAGS) -artifact_prefix=$(FUZZ_DIR)/crashes/workbook-

# Build output only. The staged shop (its database and the deploy.conf whose key its stored values
# need) goes only with `make clean-shop`.
clean:
	-@bash scripts/fbserver-stop.sh $(abspath $(BUILD))/fbserver
	-@bash scripts/fbserver-stop.sh $(abspath $(BUILD))/fbserver-bench
	rm -rf $(BUILD)

clean-shop:
	rm -rf $(STAGE)
