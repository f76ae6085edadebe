// Keeps vq4_gui a valid library while the forms are added.
