# Thin wrapper around CMake + Ninja. `make run` starts the suite, `make test` runs every
# test (unit, program and tmux end-to-end); both build what they need first.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
ifneq ($(CI),)
CMAKE_FLAGS += -DTML_WERROR=ON
endif

.PHONY: all deps configure run test test-dates bench install install-build deb clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@bash tools/install-deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

run: all
	$(BUILD)/bin/tml

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same tests with the clock moved to the days on which calendars go wrong (month ends,
# leap day, new year): see tools/date-check.sh.
test-dates: all
	bash tools/date-check.sh $(BUILD)

bench: all
	bash bench/run.sh $(BUILD)

# What is installed is built apart, optimised and without debug information or tests, and
# stripped on the way in (8.3 MiB of programs before they carried the C++ runtime, 28.8 MiB
# since; against 130 MiB in the RelWithDebInfo build of
# `make run`; measured on 2027-01-04).
INSTALL_BUILD ?= $(BUILD)-release

install-build: deps
	@test -f $(INSTALL_BUILD)/build.ninja || cmake -S . -B $(INSTALL_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=Release -DTML_TESTS=OFF -DTML_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(INSTALL_BUILD) -j $(JOBS)

install: install-build
	cmake --install $(INSTALL_BUILD) --prefix $(PREFIX) --strip

# The README's screen pictures, drawn again from the programs' screens (docs/pictures/*.svg;
# a test fails while one no longer matches its program), and a PNG of each beside it.
pictures: configure
	cmake --build $(BUILD) -j $(JOBS) --target screen_pictures_test
	TML_PICTURES=$(CURDIR)/docs/pictures $(BUILD)/tests/screen_pictures_test \
		--gtest_also_run_disabled_tests --gtest_filter='ScreenPictures.DISABLED_DrawThePictures'
	for svg in docs/pictures/*.svg; do rsvg-convert -o "$${svg%.svg}.png" "$$svg" || exit 1; done

# A binary Debian package built the Debian way (debhelper, from debian/) out of a copy of
# the source tree in $(DEB_DIR), so that nothing is written beside the tree; then lintian
# on it, which must report no error and no warning.
DEB_DIR ?= $(BUILD)/deb

deb: deps
	rm -rf $(DEB_DIR) && mkdir -p $(DEB_DIR)/src
	tar -cf - --exclude-vcs --exclude='./build*' --exclude='./obj-*' . | tar -xf - -C $(DEB_DIR)/src
	cd $(DEB_DIR)/src && dpkg-buildpackage -b -us -uc -j$(JOBS) >../build.log 2>&1 || { tail -40 ../build.log; exit 1; }
	lintian --fail-on error,warning $(DEB_DIR)/*.deb
	@ls $(DEB_DIR)/*.deb

clean:
	rm -rf $(BUILD) $(INSTALL_BUILD)
