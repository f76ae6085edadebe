// Anchor of libvq4_dll.so: everything else comes from vq4_core and vq4_gui as whole archives.
