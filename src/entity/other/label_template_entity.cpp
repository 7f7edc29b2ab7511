/*
 * Implements the label template records and derives the save body from their JSON.
 */
#include "entity/other/label_template_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(LabelTemplateEntity)
KELVO_RECORD_IMPL(LabelTemplateData)
KELVO_RECORD_IMPL(LabelTemplateDataFields)

Json LabelTemplateData::toSaveJson() const {
    Json body = toJson();
    // Iterates by reference so that erase changes body itself, not a copy.
    for (Json &element : body["fields"])
        element.erase("imageBytes");
    return body;
}
