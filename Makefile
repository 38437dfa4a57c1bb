# Two set-up commands: `make run` and `make test`. Both install what is missing and build first.
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX  ?= /usr/local

.PHONY: run test build deps configure bench sanitize clean install package

deps:
	@bash scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Installs korvane and korvane-cmd, the documentation, the manual pages, the menu entry and the
# icon under PREFIX (DESTDIR is honoured).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the same files under /usr: $(BUILD)/korvane_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	@bash bench/run.sh $(BUILD)

# Every test under AddressSanitizer and UBSan, then under ThreadSanitizer, each in its own folder.
sanitize:
	@bash scripts/sanitize.sh address,undefined
	@bash scripts/sanitize.sh thread

clean:
	rm -rf $(BUILD)
