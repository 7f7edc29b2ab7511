/*
 * Expands the record macro for the news envelope and its articles.
 */
#include "entity/home/news_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(NewsEntity)
KELVO_RECORD_IMPL(NewsData)
