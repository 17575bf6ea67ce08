# The two commands of the README:
#   make run   installs what is missing, builds (Release) and starts the program on the simulated bench
#   make test  installs what is missing, builds with ASan+UBSan and runs every test with ctest
JOBS ?= $(shell nproc)
RUN_ARGS ?= --simulate

.PHONY: run test deps build-release build-test bench deb uninstall clean

deps:
	./scripts/install-deps.sh

build-release: deps
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZE_BUILD_TESTS=OFF
	cmake --build build/release -j $(JOBS) --target zephrin-eval

run: build-release
	./build/release/src/zephrin-eval $(RUN_ARGS)

build-test: deps
	CC=clang CXX=clang++ cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DZE_SANITIZE=ON -DZE_BUILD_TESTS=ON -DZE_BUILD_FUZZERS=ON
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZE_BUILD_BENCH=ON -DZE_BUILD_TESTS=OFF
	cmake --build build/bench -j $(JOBS)

# The Debian package build/deb/zephrin-eval_VERSION_amd64.deb (CPack, hardened, stripped, its
# debug symbols in the .debug file beside it), checked by lintian and appstreamcli.
deb: deps
	./scripts/build-deb.sh build/deb $(JOBS)
	./scripts/check-deb.sh build/deb/zephrin-eval_*_amd64.deb

# Takes away what `cmake --install build/release` put in place, and the folders it made.
uninstall:
	cmake --build build/release --target uninstall

clean:
	rm -rf build
