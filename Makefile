# One entry point for every routine task. Each target runs the bootstrap first, so a fresh
# Debian machine needs nothing but `make test` or `make demo`.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
TSAN_BUILD ?= build-tsan
SOAK_SECONDS ?= 600
CMAKE_GEN := -G Ninja

.PHONY: all bootstrap build test test-fast asan demo bench fuzz soak tsan format clean

all: build

bootstrap:
	@./scripts/bootstrap

$(BUILD)/build.ninja: | bootstrap
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: bootstrap $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The plain suite, then the same suite built with AddressSanitizer and UBSan.
test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300
	$(MAKE) asan

test-fast: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300

asan: bootstrap
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DGH_SANITIZE=ON -DGH_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest -j $(JOBS) --output-on-failure --timeout 600

demo: build
	./$(BUILD)/gamehost demo

bench: build
	./scripts/run-bench $(BUILD)

fuzz: bootstrap
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DGH_SANITIZE=ON -DGH_FUZZ=ON -DGH_BENCH=OFF -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	./scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The network tests under ThreadSanitizer: the socket's io thread against the main thread.
tsan: bootstrap
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGH_TSAN=ON -DGH_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_host_net
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ./$(TSAN_BUILD)/tests/test_host_net

# Traffic with reconnects through the real socket and scripts for SOAK_SECONDS (ten minutes).
soak: build
	SOAK_SECONDS=$(SOAK_SECONDS) ./$(BUILD)/tests/test_host_net \
	    --gtest_also_run_disabled_tests --gtest_filter='NetSoak.*'

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
