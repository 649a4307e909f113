# The two commands of the README:
#   make run   - install what is missing, build, start Meshwright
#   make test  - install what is missing, build, run every test
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?=
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Map page libraries: npm (pinned by map/page/package-lock.json) or debian
# (the libjs-* packages; no npm needed).
PAGE_LIBS ?= npm

.PHONY: run test test-locale test-tsan build deps page configure bench clean guide-pictures fuzz package

deps:
	@bash scripts/install-deps.sh

# Front-end packages of the map page, pinned by its package-lock.json.
page: deps
	@if [ "$(PAGE_LIBS)" != debian ] && [ -f map/page/package-lock.json ]; then \
	  if [ ! -d map/page/node_modules ] || [ map/page/package-lock.json -nt map/page/node_modules/.package-lock.json ]; then \
	    (cd map/page && npm ci --no-audit --no-fund); \
	  fi; \
	fi

configure: deps page
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DMW_SANITIZE=$(SANITIZE) -DMW_PAGE_LIBS=$(PAGE_LIBS) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Qt WebEngine itself trips the address sanitizer's new/delete size check when
# a page is destroyed, and the leak checker reports its and fontconfig's
# never-freed caches: that check is off and those leaks are suppressed.
test: build
	@cd $(BUILD) && ASAN_OPTIONS=$${ASAN_OPTIONS:-new_delete_type_mismatch=0} \
	  LSAN_OPTIONS=$${LSAN_OPTIONS:-suppressions=$(CURDIR)/scripts/lsan.supp} ctest --output-on-failure -j $(JOBS) --timeout 600

# The suite once more under a German locale (decimal comma, digit grouping):
# files and machine output must not change with the locale, and the tests
# that expect English texts or the neutral number form pin that themselves.
# .ci/run runs it after `make test`.
test-locale: build
	@cd $(BUILD) && LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 ASAN_OPTIONS=$${ASAN_OPTIONS:-new_delete_type_mismatch=0} \
	  LSAN_OPTIONS=$${LSAN_OPTIONS:-suppressions=$(CURDIR)/scripts/lsan.supp} ctest --output-on-failure -j $(JOBS) --timeout 600

# The desktop run path (run host, simulation panel, run driver, engine and
# the libraries below them) under ThreadSanitizer, in its own build folder:
# its test program drives real runs (start, progress, cancel, a second run)
# and any race report fails it. Qt itself is not instrumented, so the run
# host hands everything over through its own locks, which the checker sees;
# what Qt's own threads do inside Qt is not checked (the build's tools, which
# run Qt's thread pool, report nothing, and the test ignores the allocations
# and copies that Qt's uninstrumented code makes). Then the run driver's
# tests of two runs at once in one process, under the same checker.
TSAN_BUILD ?= build-tsan
test-tsan: deps page
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMW_SANITIZE=thread \
	  -DMW_BUILD_BENCH=OFF -DMW_PAGE_LIBS=$(PAGE_LIBS) $(CMAKE_FLAGS) >/dev/null
	@TSAN_OPTIONS=report_bugs=0 cmake --build $(TSAN_BUILD) -j $(JOBS) --target mw_run_path_tests mw_runs_tests
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=$${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1} \
	  ./tests/shell/ui/run_path/mw_run_path_tests
	@cd $(TSAN_BUILD) && TSAN_OPTIONS=$${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1} \
	  ./tests/runs/mw_runs_tests --gtest_filter='ConcurrentRuns*:*/ConcurrentRuns*'

run: build
	@if [ -x $(BUILD)/shell/meshwright ]; then \
	  bash scripts/register-desktop.sh $(BUILD) || true; \
	  $(BUILD)/shell/meshwright $(ARGS); \
	else \
	  $(BUILD)/cli/meshwright-cli --help; \
	fi

# The quick start guide's pictures, made from the running program (offscreen,
# offline map) and written into resources/guide; commit them with the change
# that alters what they show. The next build puts them into the program and
# the help documents.
guide-pictures: build
	@cd $(BUILD) && QT_QPA_PLATFORM=offscreen ./shell/meshwright-guide-shots --out $(CURDIR)/resources/guide

# The .debs of the programs (CPack, dependencies by dpkg-shlibdeps), written
# into $(BUILD)/package.
package: build
	@cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# Fuzzing the readers with libFuzzer (clang, address and undefined-behaviour
# sanitizers) for FUZZ_SECONDS each; new inputs collect in the build folder,
# crashes in $(FUZZ_BUILD)/fuzz/artifacts. `make test` runs the corpora only.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DMW_FUZZ=ON -DMW_SANITIZE=address,undefined \
	  -DMW_BUILD_GUI=OFF -DMW_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@bash scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
