# The native libraries of the Linux backend, its tests and its benchmarks,
# looked up once for the whole build. Each is a target of its own, named
# for what it is; the Debian package that brings it is beside it (and in
# .ci/packages).
find_package(PkgConfig REQUIRED)

function(vintrel_import_library name)
  string(TOUPPER "VINTREL_LIB_${name}" prefix)
  pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET GLOBAL ${ARGN})
  add_library(Vintrel::${name} ALIAS PkgConfig::${prefix})
endfunction()

vintrel_import_library(X11 x11)                       # libx11-dev
vintrel_import_library(Xau xau)                       # libxau-dev: the authority file, for the probe of a display
vintrel_import_library(XInput2 xi)                    # libxi-dev: the whole keyboard and pointer
vintrel_import_library(XShm xext)                     # libxext-dev: MIT-SHM
vintrel_import_library(XRender xrender)               # libxrender-dev: the server scales the frame
vintrel_import_library(XMonitors xrandr xinerama)     # libxrandr-dev, libxinerama-dev
vintrel_import_library(WaylandClient wayland-client)  # libwayland-dev: the Wayland path
vintrel_import_library(GLib glib-2.0)                 # libglib2.0-dev: the settings store
vintrel_import_library(GTK3 gtk+-3.0)                 # libgtk-3-dev: the setup dialog
vintrel_import_library(XScreenSaverInfo xscrnsaver)   # libxss-dev: the server's own timer, the idle watcher's on X11
vintrel_import_library(DBus dbus-1)                   # libdbus-1-dev: the session bus, for the idle watcher
if(BUILD_TESTING)
  vintrel_import_library(XFixes xfixes)               # libxfixes-dev: tests of the pointer's look
endif()
if(VINTREL_BENCH)
  vintrel_import_library(XTest xtst)                  # libxtst-dev: the benchmarks' input
endif()
