/*
 * Supplies the record code for the backup list's single envelope record.
 */
#include "entity/other/backup_list_entity.h"

#include "json/record_io.h"

KELVO_RECORD_IMPL(BackupListEntity)
