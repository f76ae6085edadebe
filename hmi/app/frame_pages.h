#pragma once
// The tab pages of the running pass as the frame (and the composition root) reaches them. No page
// uses it (the link check refuses it): a page reaches another only through what the composition
// root handed it.

#include "app/page_controllers.h"

// The pages of the running pass; asking outside a pass is a fault of the caller.
PageControllers& framePages();
