#!/usr/bin/python3
# Makes the small workbooks the import tests read (run by hand once with
# python3-xlwt; the files are committed, CI does not run this).
import datetime
import struct
import xlwt

DATE = xlwt.easyxf(num_format_str='yyyy-mm-dd')
STAMP = xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm:ss')


def sheet(book, name, rows):
    ws = book.add_sheet(name)
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if value is None:
                continue
            if isinstance(value, datetime.datetime):
                ws.write(r, c, value, STAMP)
            elif isinstance(value, datetime.date):
                ws.write(r, c, value, DATE)
            else:
                ws.write(r, c, value)
    return ws


book = xlwt.Workbook(encoding='utf-8')
sheet(book, 'Types', [
    ['文本', '整数', '小数', '手机', '日期', '日期时间', '布尔', '公式', '等号文本'],
    ['甲公司', 42, 1200.5, 13900000001, datetime.date(2024, 3, 5),
     datetime.datetime(2024, 3, 5, 10, 30, 0), True, xlwt.Formula('1+1'), '=SUM(A1)'],
])
sheet(book, 'Empty', [['名称']])
book.save('sources.xls')

book = xlwt.Workbook(encoding='utf-8')
sheet(book, '客户', [
    ['客户名称', '客户编号', '登记日期', '联系人', '备注'],
    ['甲公司 ', None, datetime.date(2024, 3, 5), '张三', '第一行'],
    ['甲公司', None, None, '李四', '第二行'],
    ['   ', None, None, '王五', None],
    ['乙公司', 'C-TAKEN', None, '赵六', None],
    ['丙公司', None, datetime.datetime(2024, 3, 5, 10, 30, 0), None, None],
    ['丁,戊公司', None, None, None, None],
])
book.save('customers.xls')

book = xlwt.Workbook(encoding='utf-8')
sheet(book, '商品', [
    ['商品类别', '商品编号', '商品名称', '库存', '销售价'],
    ['A', None, '笔', 10, '￥1200.50'],
    ['A', 'P-EXIST', '纸', 5, None],
    ['B', None, '墨', 0, None],
    ['B', None, None, 3, None],
])
book.save('products.xls')

# A workbook marked encrypted: the FILEPASS record (0x002F) in place of the
# WRITEACCESS record of the same length.
raw = bytearray(open('sources.xls', 'rb').read())
at = raw.find(struct.pack('<HH', 0x005C, 112))
raw[at:at + 4] = struct.pack('<HH', 0x002F, 112)
raw[at + 4:at + 6] = struct.pack('<H', 1)
open('protected.xls', 'wb').write(bytes(raw))

# A workbook that crashes FreeXL 1.0.6 (a segmentation fault inside
# freexl_open): customers.xls with the length of its VERTICALPAGEBREAKS
# record (0x001A) raised from 2 to 22. Found by mutating the workbooks above;
# the import reads workbooks in a child process, and this one may cost only
# the child.
raw = bytearray(open('customers.xls', 'rb').read())
assert struct.unpack('<HH', raw[1888:1892]) == (0x001A, 2)
raw[1890] = 22
open('crashes-freexl.xls', 'wb').write(bytes(raw))
